#include "engine/redirect_analyzer.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/target_fetch.h"
#include "net/url_parts.h"

namespace tavrion::engine {
namespace {

constexpr double kSameHost = 0.0;
constexpr double kOtherHost = 1.0;
// Only the final address is kept, not the hops on the way.
constexpr int kRecordedChainLength = 0;

// The network location with its host in ASCII, as the scanner converts the
// domain: a host written in Unicode and its ACE form are one host, and the
// port and user part stay as written.
std::optional<std::string> network_location_of(std::string_view url) {
    auto parts = net::split_generic_url(url);
    if (!parts) {
        return std::nullopt;
    }
    return net::with_ascii_host(parts->network_location);
}

}  // namespace

RedirectAnalyzer::RedirectAnalyzer(net::HttpClientOptions http) : client_(std::move(http)) {}

FeatureRecord RedirectAnalyzer::analyze(std::string_view target) const {
    FeatureRecord record;
    record["chain"] = FeatureRecord::array();
    record["cross_domain_ratio"] = kSameHost;
    record["chain_length"] = kRecordedChainLength;

    const auto fetch = fetch_target(client_, target, net::BodyMode::none);
    if (!fetch.response) {
        record["error"] = fetch.error;
        return record;
    }
    // As written: the target itself without a redirect, else the last
    // Location read against the address it came with.
    const auto& final_address = fetch.response->final_url;
    const auto from = network_location_of(target);
    const auto to = network_location_of(final_address);
    if (!from || !to) {
        record["error"] = "Invalid URL: " + (from ? final_address : std::string(target));
        return record;
    }
    record["chain"].push_back(final_address);
    if (*from != *to) {
        record["cross_domain_ratio"] = kOtherHost;
    }
    return record;
}

}  // namespace tavrion::engine

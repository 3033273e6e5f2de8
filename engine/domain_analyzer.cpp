#include "engine/domain_analyzer.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "net/ipv4_lookup.h"

namespace tavrion::engine {
namespace {

// Loopback and the two private ranges that internal services use most; an
// address in them means the name leads into the user's own network.
constexpr std::array<std::string_view, 3> kPrivateAddressPrefixes{"127.", "10.", "192.168."};
// Neither is looked up: the engine assumes both, so that they never weigh on the
// score.
constexpr bool kAssumedMailPolicy = true;
constexpr int kAssumedFreshnessScore = 50;
// A name that takes longer counts as one that does not resolve.
constexpr std::chrono::seconds kLookupTimeout{5};

bool is_private_address(std::string_view address) {
    return std::ranges::any_of(kPrivateAddressPrefixes, [address](std::string_view prefix) {
        return address.starts_with(prefix);
    });
}

}  // namespace

FeatureRecord DomainAnalyzer::analyze(std::string_view domain) const {
    const auto lookup = net::lookup_ipv4(domain, kLookupTimeout);
    FeatureRecord record;
    if (lookup.address) {
        record["resolved_ip"] = *lookup.address;
        record["is_loopback"] = is_private_address(*lookup.address);
    } else {
        record["resolved_ip"] = nullptr;
        record["is_loopback"] = false;
    }
    record["spf_dmarc_present"] = kAssumedMailPolicy;
    record["domain_freshness_score"] = kAssumedFreshnessScore;
    return record;
}

}  // namespace tavrion::engine

#include "engine/url_analyzer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/web_archive.h"
#include "net/brand_domains.h"
#include "net/url_parts.h"
#include "text/unicode_text.h"

namespace tavrion::engine {
namespace {

// The brands phishing sites imitate most: a web-search company, a software
// company, a consumer-electronics company and an online retailer.
constexpr std::array<std::string_view, 4> kDefaultProtectedDomains{"google.com", "microsoft.com",
                                                                   "apple.com", "amazon.com"};
constexpr std::array<std::string_view, 6> kDefaultRiskyTlds{".xyz", ".top", ".click",
                                                            ".ru",  ".cn",  ".tk"};
// An encoded NUL or slash, user information and traversal or doubled slashes
// in the path or query, reported in this order.
constexpr std::array<std::string_view, 5> kSuspiciousSequences{"%00", "%2F", "@", "..", "//"};
constexpr std::string_view kInvalidAddress = "Invalid URL format or Punycode";
constexpr std::string_view kImitationPrefix = "Potenziale imitazione di ";
// Names this short are not taken for imitations.
constexpr std::size_t kLongestUnsuspectedDomain = 3;

template <std::size_t N>
std::vector<std::string> or_built_in(std::vector<std::string> given,
                                     const std::array<std::string_view, N>& built_in) {
    if (!given.empty()) {
        return given;
    }
    return {built_in.begin(), built_in.end()};
}

FeatureRecord error_record() {
    FeatureRecord record;
    record["error"] = kInvalidAddress;
    return record;
}

// "." and the text after the last "." in lower case; "" without any ".".
std::string top_level_domain(std::string_view domain) {
    const auto last_dot = domain.rfind('.');
    if (last_dot == std::string_view::npos) {
        return {};
    }
    return text::to_lower(domain.substr(last_dot));
}

FeatureRecord suspicious_sequences(std::string_view path, std::string_view query) {
    auto found = FeatureRecord::array();
    for (const auto sequence : kSuspiciousSequences) {
        if (path.find(sequence) != std::string_view::npos ||
            query.find(sequence) != std::string_view::npos) {
            found.push_back(sequence);
        }
    }
    return found;
}

}  // namespace

UrlAnalyzer::UrlAnalyzer(std::vector<std::string> protected_domains,
                         std::vector<std::string> risky_tlds)
    : protected_domains_(or_built_in(std::move(protected_domains), kDefaultProtectedDomains)),
      risky_tlds_(or_built_in(std::move(risky_tlds), kDefaultRiskyTlds)) {}

FeatureRecord UrlAnalyzer::analyze(std::string_view target) const {
    const auto archived = unwrap_archive_address(target);
    const auto parts = net::split_generic_url(archived ? std::string_view(*archived) : target);
    if (!parts) {
        return error_record();
    }
    const auto& location = parts->network_location.empty() ? parts->path : parts->network_location;
    const auto domain = net::converted_ascii_host(location);
    if (!domain) {
        return error_record();
    }

    FeatureRecord record;
    record["protocol"] = parts->scheme;
    record["domain"] = *domain;
    record["path_length"] = text::code_point_count(parts->path);
    record["query_length"] = text::code_point_count(parts->query);
    record["original_archive_target"] = archived ? FeatureRecord(*archived) : FeatureRecord();
    record["suspicious_chars_found"] = suspicious_sequences(parts->path, parts->query);
    // A port or a user part belongs to the domain, not to the name.
    const std::string host = net::host_name(*domain);
    record["is_risky_tld"] = is_risky_tld(host);
    record["typosquatting"] = imitation_notice(host);
    return record;
}

bool UrlAnalyzer::is_risky_tld(std::string_view domain) const {
    const auto tld = top_level_domain(domain);
    return !tld.empty() && std::ranges::find(risky_tlds_, tld) != risky_tlds_.end();
}

// The notice for the last protected domain in list order that the domain
// contains without lying under one of that brand's own registrable domains.
FeatureRecord UrlAnalyzer::imitation_notice(std::string_view domain) const {
    FeatureRecord notice;
    if (text::code_point_count(domain) <= kLongestUnsuspectedDomain) {
        return notice;
    }
    for (const auto& entry : protected_domains_) {
        if (domain != entry && domain.find(entry) != std::string_view::npos &&
            !net::is_own_domain_of(entry, domain)) {
            notice = std::string(kImitationPrefix) + entry;
        }
    }
    return notice;
}

}  // namespace tavrion::engine

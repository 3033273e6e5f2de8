#include "scanner/scan_settings.h"

#include <cmath>

namespace tavrion::scanner {
namespace {

using std::chrono::milliseconds;

constexpr const char* kPenaltiesMember = "AI_SCORE_PENALTIES";
constexpr const char* kNoHttps = "NO_HTTPS";
constexpr const char* kShortener = "SHORTENER";
constexpr const char* kLongUrl = "LONG_URL";
constexpr const char* kMaliciousDb = "MALICIOUS_DB";
constexpr const char* kDeceptiveLink = "DECEPTIVE_LINK";
constexpr const char* kLookalike = "LOOKALIKE";
constexpr const char* kCredentialForm = "CREDENTIAL_FORM";
constexpr const char* kBrandMismatch = "BRAND_MISMATCH";
constexpr const char* kProtectedDomains = "PROTECTED_DOMAINS";
constexpr std::string_view kListSeparators = ",; \t\r\n";
constexpr const char* kRequestTimeout = "REQUEST_TIMEOUT";
constexpr const char* kCacheDuration = "CACHE_DURATION";
constexpr const char* kTorrentBlocklistTtl = "EXTERNAL_TORRENT_BLOCKLIST_TTL";
constexpr const char* kUrlhausEndpoint = "URLHAUS_API";

constexpr milliseconds kDefaultRequestTimeout{5'000};
constexpr milliseconds kLongestRequestTimeout{600'000};
constexpr milliseconds kDefaultCacheDuration = std::chrono::hours(1);
constexpr milliseconds kDefaultTorrentBlocklistTtl = std::chrono::hours(24);
// Longer freshness is taken as this; it keeps every later sum of times far
// from overflowing, and feed copies are replaced after 7 days anyway.
constexpr milliseconds kLongestFreshness = std::chrono::hours(30 * 24);

void take_number(const storage::Json& penalties, const char* name, Points& weight) {
    const auto member = penalties.find(name);
    if (member != penalties.end() && member->is_number()) {
        weight = member->get<Points>();
    }
}

// A top-level member that is a JSON number, as a number of milliseconds.
std::optional<double> number_member(const storage::Json& settings, const char* name) {
    if (!settings.is_object()) {
        return std::nullopt;
    }
    const auto member = settings.find(name);
    if (member == settings.end() || !member->is_number()) {
        return std::nullopt;
    }
    return member->get<double>();
}

// Whole milliseconds, rounded up, at most `longest`; the comparison comes
// first, so that no value overflows the conversion.
milliseconds capped_milliseconds(double value, milliseconds longest) {
    if (!(value < static_cast<double>(longest.count()))) {
        return longest;
    }
    return milliseconds{static_cast<milliseconds::rep>(std::ceil(value))};
}

// A positive number of milliseconds, else `fallback`.
milliseconds freshness_member(const storage::Json& settings, const char* name,
                              milliseconds fallback) {
    const std::optional<double> value = number_member(settings, name);
    if (!value || !(*value > 0)) {
        return fallback;
    }
    return capped_milliseconds(*value, kLongestFreshness);
}

}  // namespace

PenaltySettings read_penalty_settings(const storage::Json& settings) {
    PenaltySettings weights;
    if (!settings.is_object()) {
        return weights;
    }
    const auto penalties = settings.find(kPenaltiesMember);
    if (penalties == settings.end() || !penalties->is_object()) {
        return weights;
    }
    take_number(*penalties, kNoHttps, weights.no_https);
    take_number(*penalties, kShortener, weights.shortener);
    take_number(*penalties, kLongUrl, weights.long_url);
    take_number(*penalties, kMaliciousDb, weights.malicious_db);
    take_number(*penalties, kDeceptiveLink, weights.deceptive_link);
    take_number(*penalties, kLookalike, weights.lookalike);
    take_number(*penalties, kCredentialForm, weights.credential_form);
    take_number(*penalties, kBrandMismatch, weights.brand_mismatch);
    return weights;
}

milliseconds read_request_timeout(const storage::Json& settings) {
    const std::optional<double> value = number_member(settings, kRequestTimeout);
    if (!value || !(*value > 0)) {
        return kDefaultRequestTimeout;
    }
    return capped_milliseconds(*value, kLongestRequestTimeout);
}

milliseconds read_cache_duration(const storage::Json& settings) {
    return freshness_member(settings, kCacheDuration, kDefaultCacheDuration);
}

milliseconds read_torrent_blocklist_ttl(const storage::Json& settings) {
    return freshness_member(settings, kTorrentBlocklistTtl, kDefaultTorrentBlocklistTtl);
}

std::optional<std::string> read_urlhaus_endpoint(const storage::Json& settings) {
    if (!settings.is_object()) {
        return std::nullopt;
    }
    const auto member = settings.find(kUrlhausEndpoint);
    if (member == settings.end() || !member->is_string() ||
        member->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return member->get<std::string>();
}

namespace {

void add_separated(std::vector<std::string>& entries, std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(kListSeparators, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start) {
            entries.emplace_back(text.substr(start, stop - start));
        }
        start = stop + 1;
    }
}

}  // namespace

std::vector<std::string> read_protected_domains(const storage::Json& settings) {
    std::vector<std::string> entries;
    if (!settings.is_object()) {
        return entries;
    }
    const auto member = settings.find(kProtectedDomains);
    if (member == settings.end()) {
        return entries;
    }
    if (member->is_string()) {
        add_separated(entries, member->get_ref<const std::string&>());
    } else if (member->is_array()) {
        for (const storage::Json& item : *member) {
            if (item.is_string()) {
                add_separated(entries, item.get_ref<const std::string&>());
            }
        }
    }
    return entries;
}

std::string api_key_in_settings(const storage::Json& settings, std::string_view key_name) {
    if (!settings.is_object()) {
        return {};
    }
    const auto key = settings.find(key_name);
    if (key == settings.end()) {
        return {};
    }
    if (key->is_string()) {
        return key->get<std::string>();
    }
    if (key->is_number() && key->get<double>() != 0) {
        return key->dump();
    }
    return {};
}

}  // namespace tavrion::scanner

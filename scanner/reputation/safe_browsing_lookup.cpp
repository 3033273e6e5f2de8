#include "scanner/reputation/safe_browsing_lookup.h"

#include <algorithm>
#include <array>
#include <utility>

#include "scanner/finding_names.h"
#include "text/json_text_writer.h"

namespace tavrion::scanner {
namespace {

using storage::Json;

constexpr std::size_t kBodyCap = std::size_t{1} << 20;
constexpr const char* kClientId = "tavrion";
constexpr const char* kClientVersion = "1.0";

struct ThreatType {
    std::string_view api_name;
    std::string_view finding;
};

// Asked for in this order, which is also the order of severity: when the
// URL is on several lists, the first names the Finding.
constexpr std::array<ThreatType, 4> kThreatTypes{{
    {"MALWARE", kSafeBrowsingMalware},
    {"SOCIAL_ENGINEERING", kSafeBrowsingSocialEngineering},
    {"UNWANTED_SOFTWARE", kSafeBrowsingUnwantedSoftware},
    {"POTENTIALLY_HARMFUL_APPLICATION", kSafeBrowsingHarmfulApplication},
}};

// The threat types of the matches, or nothing when a match is malformed.
std::optional<std::vector<std::string>> threat_types_of(const Json& matches) {
    std::vector<std::string> types;
    for (const Json& match : matches) {
        if (!match.is_object()) {
            return std::nullopt;
        }
        const auto type = match.find("threatType");
        if (type == match.end() || !type->is_string()) {
            return std::nullopt;
        }
        types.push_back(type->get<std::string>());
    }
    return types;
}

ReputationAnswer answer_for(const std::vector<std::string>& types) {
    for (const ThreatType& known : kThreatTypes) {
        if (std::ranges::find(types, known.api_name) != types.end()) {
            return listed_answer(
                std::string(known.finding),
                "URL presente nelle liste di minacce attive (" + std::string(known.api_name) + ")");
        }
    }
    return listed_answer(std::string(kSafeBrowsingOtherThreat),
                         "URL presente nelle liste di minacce attive");
}

}  // namespace

std::string safe_browsing_request_body(const std::string& url) {
    Json threat_types = Json::array();
    for (const ThreatType& type : kThreatTypes) {
        threat_types.push_back(type.api_name);
    }
    const Json body = {
        {"client", {{"clientId", kClientId}, {"clientVersion", kClientVersion}}},
        {"threatInfo",
         {{"threatTypes", threat_types},
          {"platformTypes", Json::array({"ANY_PLATFORM"})},
          {"threatEntryTypes", Json::array({"URL"})},
          {"threatEntries", Json::array({Json{{"url", url}}})}}},
    };
    // The suite's one JSON writer; it replaces the bad bytes of an address
    // that is not UTF-8.
    return text::write_json_text(body, text::kSingleLineStyle);
}

SafeBrowsingLookup::SafeBrowsingLookup(const net::HttpClient& client, std::string endpoint)
    : service_{client, std::move(endpoint)} {}

ReputationAnswer SafeBrowsingLookup::look_up(const std::string& url, const ApiKey& key,
                                             std::chrono::milliseconds timeout) const {
    net::HttpRequest request{.url = service_.endpoint,
                             .method = net::Method::post,
                             .headers = {{"Content-Type", "application/json"}},
                             .post_body = safe_browsing_request_body(url)};
    return read_safe_browsing_reply(call_service(service_.client, std::move(request), timeout,
                                                 kBodyCap, key, "X-Goog-Api-Key"));
}

ReputationAnswer read_safe_browsing_reply(const ServiceReply& reply) {
    if (std::optional<ReputationAnswer> failure = unusable_reply(reply)) {
        return std::move(*failure);
    }
    // No match is an empty object: the member is left out.
    const auto matches = reply.json->find("matches");
    if (matches == reply.json->end()) {
        return clean_answer("nessuna minaccia nota per l'URL");
    }
    if (!matches->is_array()) {
        return failed_answer(std::string(kMalformedAnswer));
    }
    const std::optional<std::vector<std::string>> types = threat_types_of(*matches);
    if (!types) {
        return failed_answer(std::string(kMalformedAnswer));
    }
    if (types->empty()) {
        return clean_answer("nessuna minaccia nota per l'URL");
    }
    return answer_for(*types);
}

}  // namespace tavrion::scanner

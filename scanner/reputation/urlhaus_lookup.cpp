#include "scanner/reputation/urlhaus_lookup.h"

#include <algorithm>
#include <array>
#include <utility>

#include "net/url_parts.h"
#include "scanner/finding_names.h"

namespace tavrion::scanner {
namespace {

using storage::Json;

constexpr std::size_t kBodyCap = std::size_t{1} << 20;

// What URLhaus says of a listed URL's site; shown only when it is one of its
// own words, never as any text a server sends.
constexpr std::array<std::string_view, 3> kUrlStates{"online", "offline", "unknown"};

std::string text_member(const Json& answer, const char* name) {
    const auto member = answer.find(name);
    return member != answer.end() && member->is_string() ? member->get<std::string>()
                                                         : std::string();
}

ReputationAnswer listed_by_urlhaus(const Json& answer) {
    std::string detail = "URL censito come sorgente di distribuzione malware";
    const std::string state = text_member(answer, "url_status");
    if (std::ranges::find(kUrlStates, state) != kUrlStates.end()) {
        detail += " (stato: " + state + ")";
    }
    return listed_answer(std::string(kUrlhausFinding), std::move(detail));
}

}  // namespace

UrlhausLookup::UrlhausLookup(const net::HttpClient& client, std::string endpoint)
    : service_{client, std::move(endpoint)} {}

ReputationAnswer UrlhausLookup::look_up(const std::string& url, const ApiKey& key,
                                        std::chrono::milliseconds timeout) const {
    net::HttpRequest request{.url = service_.endpoint,
                             .method = net::Method::post,
                             .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                             .post_body = "url=" + net::percent_encoded(url)};
    return read_urlhaus_reply(
        call_service(service_.client, std::move(request), timeout, kBodyCap, key, "Auth-Key"));
}

ReputationAnswer read_urlhaus_reply(const ServiceReply& reply) {
    if (std::optional<ReputationAnswer> failure = unusable_reply(reply)) {
        return std::move(*failure);
    }
    const std::string status = text_member(*reply.json, "query_status");
    if (status == "ok") {
        return listed_by_urlhaus(*reply.json);
    }
    if (status == "no_results") {
        return clean_answer("URL non censito");
    }
    if (status == "unknown_auth_key") {
        return failed_answer("chiave Auth-Key rifiutata (unknown_auth_key)");
    }
    if (status == "invalid_url") {
        return failed_answer("URL non accettato dal servizio (invalid_url)");
    }
    return failed_answer(std::string(kMalformedAnswer));
}

}  // namespace tavrion::scanner

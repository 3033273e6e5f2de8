#include "engine/content_analyzer.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::engine {
namespace {

// Names compared exactly as the server wrote them.
constexpr std::array<std::string_view, 2> kSecurityHeaders{"Strict-Transport-Security",
                                                           "Content-Security-Policy"};
constexpr int kPointsPerSecurityHeader = 30;
constexpr std::array<std::string_view, 4> kPhishingPatterns{"password", "verify account", "login",
                                                            "suspend"};
// A base64 payload decoded and run at once.
constexpr std::string_view kDecodeAndRun = "eval(atob(";
// Packed script: a function in a page far longer than hand-written ones.
constexpr std::string_view kFunction = "function(";
constexpr std::size_t kLongestPlainPage = 100'000;  // characters
constexpr std::string_view kHiddenFrame = "<iframe";
constexpr std::string_view kHiddenStyle = "visibility: hidden";

int security_headers_score(const std::vector<net::Header>& headers) {
    int score = 0;
    for (const auto name : kSecurityHeaders) {
        if (std::ranges::any_of(headers, [name](const net::Header& h) { return h.name == name; })) {
            score += kPointsPerSecurityHeader;
        }
    }
    return score;
}

bool is_obfuscated(std::string_view page) {
    return text::contains(page, kDecodeAndRun) ||
           (text::contains(page, kFunction) && text::code_point_count(page) > kLongestPlainPage);
}

FeatureRecord phishing_patterns(std::string_view page) {
    auto found = FeatureRecord::array();
    for (const auto pattern : kPhishingPatterns) {
        if (text::contains(page, pattern)) {
            found.push_back(pattern);
        }
    }
    return found;
}

}  // namespace

ContentAnalyzer::ContentAnalyzer(net::HttpClientOptions http, std::size_t body_limit)
    : client_(std::move(http)), body_limit_(body_limit) {}

FeatureRecord ContentAnalyzer::analyze(std::string_view target) const {
    FeatureRecord record;
    record["security_headers_score"] = 0;
    record["phishing_patterns"] = FeatureRecord::array();
    record["js_obfuscation"] = false;

    const auto fetch = fetch_target(client_, target, net::BodyMode::whole, body_limit_);
    if (!fetch.response) {
        return record;
    }
    // Whatever character set the page declares, it is read as UTF-8.
    const auto page = text::to_lower(text::decode_utf8_lossy(fetch.response->body));
    record["security_headers_score"] = security_headers_score(fetch.response->headers);
    record["js_obfuscation"] = is_obfuscated(page);
    if (text::contains(page, kHiddenFrame) && text::contains(page, kHiddenStyle)) {
        record["hidden_iframes"] = true;
    }
    record["phishing_patterns"] = phishing_patterns(page);
    return record;
}

}  // namespace tavrion::engine

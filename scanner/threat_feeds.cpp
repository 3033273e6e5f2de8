#include "scanner/threat_feeds.h"

#include <array>
#include <utility>

#include "scanner/feed_archive.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

constexpr std::string_view kUserAgent = "Mozilla/5.0";
// The time-outs bound each wait, not the download; this bounds a server that
// trickles its feed byte by byte, with room for the largest feed on a slow line.
constexpr std::chrono::minutes kFeedDeadline{2};
constexpr std::string_view kMask = "***";

constexpr std::string_view kUnreserved =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

FeedDownload feed_failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

std::string status_text(const net::HttpResponse& response) {
    std::string text = "HTTP " + std::to_string(response.status);
    if (!response.reason.empty()) {
        text += " " + response.reason;
    }
    return text;
}

void replace_all(std::string& text, std::string_view part, std::string_view replacement) {
    for (std::size_t found = text.find(part); found != std::string::npos;
         found = text.find(part, found + replacement.size())) {
        text.replace(found, part.size(), replacement);
    }
}

}  // namespace

std::string url_encoded(std::string_view text, bool lower_case_hex) {
    constexpr std::string_view upper_digits = "0123456789ABCDEF";
    constexpr std::string_view lower_digits = "0123456789abcdef";
    const std::string_view digits = lower_case_hex ? lower_digits : upper_digits;
    std::string out;
    for (const char c : text) {
        if (kUnreserved.find(c) != std::string_view::npos) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

FeedDownload download_feed(const net::HttpClient& client, const std::string& location,
                           const FeedSource& source) {
    net::HttpRequest request;
    request.url = location;
    request.headers = {{"User-Agent", std::string(kUserAgent)}};
    request.connect_timeout = source.timeout;
    request.wait_timeout = source.timeout;
    request.deadline = kFeedDeadline;
    request.body = net::BodyMode::whole;
    request.body_cap = kFeedSizeLimit;
    net::HttpResult result = client.perform(request);
    if (!result.answered()) {
        return feed_failure(std::move(result.error));
    }
    net::HttpResponse& response = *result.response;
    if (response.too_many_redirects) {
        return feed_failure("too many redirects (last " + status_text(response) + ")");
    }
    if (!result.succeeded()) {
        return feed_failure(status_text(response));
    }
    if (response.body_truncated) {
        return feed_failure("the feed is larger than " + std::to_string(kFeedSizeLimit >> 20) +
                            " MiB");
    }
    std::string text = std::move(response.body);
    if (source.format == FeedFormat::urlhaus_csv && is_zip_archive(text)) {
        UnzippedFile file = first_file_of_zip(text, kFeedSizeLimit);
        if (!file.content) {
            return feed_failure(std::move(file.error));
        }
        text = std::move(*file.content);
    }
    if (!text::is_valid_utf8(text)) {
        return feed_failure("the feed is not valid UTF-8 text");
    }
    return {std::move(text), {}};
}

FeedEntries entries_of(FeedFormat format, std::string_view text) {
    switch (format) {
        case FeedFormat::urlhaus_csv:
            return csv_url_column(text);
        case FeedFormat::blocklist_lines:
            return blocklist_lines(text);
        case FeedFormat::listed_lines:
            break;
    }
    return listed_lines(text);
}

std::string with_auth_key(std::string_view location_template, std::string_view key) {
    std::string location(location_template);
    replace_all(location, kAuthKeyPlaceholder, url_encoded(key, false));
    return location;
}

std::string without_secret(std::string text, std::string_view secret) {
    if (secret.empty()) {
        return text;
    }
    replace_all(text, secret, kMask);
    replace_all(text, url_encoded(secret, false), kMask);
    replace_all(text, url_encoded(secret, true), kMask);
    return text;
}

std::string_view feed_name(std::string_view location) {
    const std::size_t slash = location.rfind('/');
    return slash == std::string_view::npos ? location : location.substr(slash + 1);
}

}  // namespace tavrion::scanner

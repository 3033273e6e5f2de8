/*
 * Downloads threat feeds and turns each answer into a text, a "not modified" or an error.
 * with_auth_key fills the key into a location, download_feed makes the request, download_of judges
 * the result, and entries_of splits the text by the feed's format. The validators of one download
 * go into the next request, which makes it conditional. Because a location can hold a secret key,
 * the working copies of the request, the answer and the encoded key are wiped once their useful
 * parts are taken out.
 */
#include "scanner/feeds/threat_feeds.h"

#include <array>
#include <utility>

#include "net/url_parts.h"
#include "scanner/feeds/feed_archive.h"
#include "text/ascii_text.h"
#include "text/secret_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

constexpr std::string_view kUserAgent = "Mozilla/5.0";
// The time-outs bound each wait, not the download; this bounds a server that
// trickles its feed byte by byte, with room for the largest feed on a slow line.
constexpr std::chrono::minutes kFeedDeadline{2};
constexpr long kNotModified = 304;

// Leaves `text` unset and `not_modified` false, which is what FeedDownload::failed() tests.
FeedDownload feed_failure(std::string error) {
    FeedDownload failure;
    failure.error = std::move(error);
    return failure;
}

// Copies the two values out before the loop wipes the map that held them; a header the server did
// not send leaves its field empty.
FeedValidators validators_of(const net::HttpResponse& response) {
    auto headers = net::last_values_by_lower_name(response.headers);
    FeedValidators validators;
    if (const auto etag = headers.find("etag"); etag != headers.end()) {
        validators.etag = etag->second;
    }
    if (const auto modified = headers.find("last-modified"); modified != headers.end()) {
        validators.last_modified = modified->second;
    }
    // A server may echo the Auth-Key of the location in any header.
    for (auto& [name, value] : headers) {
        text::wipe(value);
    }
    return validators;
}

std::string status_text(const net::HttpResponse& response) {
    std::string text = "HTTP " + std::to_string(response.status);
    if (!response.reason.empty()) {
        text += " " + response.reason;
    }
    return text;
}

// Counts matches that do not overlap, which is how replace_all consumes them. `part` must not be
// empty, or the search would never advance.
std::size_t count_of(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t found = text.find(part); found != std::string::npos;
         found = text.find(part, found + part.size())) {
        ++count;
    }
    return count;
}

// The search goes on behind the inserted text, so a replacement that contains `part` itself is not
// replaced again.
void replace_all(std::string& text, std::string_view part, std::string_view replacement) {
    for (std::size_t found = text.find(part); found != std::string::npos;
         found = text.find(part, found + replacement.size())) {
        text.replace(found, part.size(), replacement);
    }
}

// What a download's result amounts to; the body is taken out of `result`.
FeedDownload download_of(net::HttpResult& result, const FeedSource& source,
                         const FeedValidators& validators) {
    if (!result.answered()) {
        return feed_failure(std::move(result.error));
    }
    net::HttpResponse& response = *result.response;
    // Checked before the status, so that the error names the redirect limit and not just the
    // status of the last redirect.
    if (response.too_many_redirects) {
        return feed_failure("too many redirects (last " + status_text(response) + ")");
    }
    // A 304 means something only if validators were sent; to an unconditional request it falls
    // through and is reported as a failure, since there is no earlier copy to keep.
    if (response.status == kNotModified && !validators.empty()) {
        FeedDownload current;
        current.not_modified = true;
        current.validators = validators_of(response);
        // A 304 may come without validators of its own. Keeping the ones that just matched lets
        // the next request be conditional too.
        if (current.validators.empty()) {
            current.validators = validators;
        }
        return current;
    }
    if (!result.succeeded()) {
        return feed_failure(status_text(response));
    }
    // A cut feed is refused whole, as its last line could be half an entry. The shift turns bytes
    // into MiB: 64 << 20 is shown as 64.
    if (response.body_truncated) {
        return feed_failure("the feed is larger than " + std::to_string(kFeedSizeLimit >> 20) +
                            " MiB");
    }
    FeedValidators answer_validators = validators_of(response);
    std::string text = std::move(response.body);
    // Only the CSV export may come zipped. The size limit is handed on for the unzipped content as
    // well, since a small archive can expand to far more than was downloaded.
    if (source.format == FeedFormat::urlhaus_csv && is_zip_archive(text)) {
        UnzippedFile file = first_file_of_zip(text, kFeedSizeLimit);
        if (!file.content) {
            return feed_failure(std::move(file.error));
        }
        text = std::move(*file.content);
    }
    // Runs after unzipping, because it is the feed's text that must be valid, not the archive
    // around it.
    if (!text::is_valid_utf8(text)) {
        return feed_failure("the feed is not valid UTF-8 text");
    }
    FeedDownload download;
    download.text = std::move(text);
    download.validators = std::move(answer_validators);
    return download;
}

}  // namespace

FeedDownload download_feed(const net::HttpClient& client, const std::string& location,
                           const FeedSource& source, const FeedValidators& validators, bool keyed) {
    net::HttpRequest request{.url = location,
                             .headers = {{"User-Agent", std::string(kUserAgent)}},
                             .connect_timeout = source.timeout,
                             .wait_timeout = source.timeout,
                             .deadline = kFeedDeadline,
                             .body = net::BodyMode::whole,
                             .body_cap = kFeedSizeLimit,
                             .identity_encoding = keyed};
    if (!validators.etag.empty()) {
        request.headers.push_back({"If-None-Match", validators.etag});
    }
    if (!validators.last_modified.empty()) {
        request.headers.push_back({"If-Modified-Since", validators.last_modified});
    }
    net::HttpResult result = client.perform(request);
    FeedDownload download = download_of(result, source, validators);
    // The location holds the Auth-Key, and a server may echo it.
    text::wipe(request.url);
    // Comes after download_of, which has by then taken the body, validators and error it needs;
    // failed downloads are wiped as well.
    net::wipe(result);
    return download;
}

// The entries are views, so `text` must outlive them and stay unchanged.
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

bool is_feed_switched_off(std::string_view setting) {
    return text::to_lower_ascii(text::trim_ascii(setting, " \t\r\n")) == kFeedOff;
}

// The reservation also counts the placeholders that disappear, so it is never too small: a
// 60-character template with one 10-character placeholder and a 20-character key reserves 80 and
// uses 70. A template without the placeholder comes back unchanged.
std::string with_auth_key(std::string_view location_template, std::string_view key) {
    std::string location(location_template);
    std::string encoded = net::percent_encoded(key);
    // Reserved first, so that no shorter buffer holding the key is freed on the way.
    location.reserve(location.size() + encoded.size() * count_of(location, kAuthKeyPlaceholder));
    replace_all(location, kAuthKeyPlaceholder, encoded);
    // The returned location still holds the key; wiping that one is up to the caller.
    text::wipe(encoded);
    return location;
}

// For a location ending in "/exports/KEY/recent.csv" this gives "recent.csv", without the key
// before it. A location that ends in "/" gives an empty name.
std::string_view feed_name(std::string_view location) {
    const std::size_t slash = location.rfind('/');
    return slash == std::string_view::npos ? location : location.substr(slash + 1);
}

}  // namespace tavrion::scanner

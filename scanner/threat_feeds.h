#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/feed_lines.h"

// The public feeds of the threat-intelligence sync and how each is read.
namespace tavrion::scanner {

enum class FeedFormat {
    listed_lines,     // one URL or domain per line, "#" comment lines
    urlhaus_csv,      // URLhaus's CSV export, plain or zipped: its url column
    blocklist_lines,  // a DNS blocklist: plain domains or hosts-style lines, "#" comments
};

struct FeedSource {
    std::string location;
    FeedFormat format = FeedFormat::listed_lines;
    std::chrono::seconds timeout{10};  // on connecting and on every wait for data
};

// Stands for the URLhaus Auth-Key in a location; replaced by the key, URL-encoded.
inline constexpr std::string_view kAuthKeyPlaceholder = "{auth-key}";

// The feeds, in the order of the sync. Every default is a long-lived public
// HTTPS list of its kind:
//
//  #  feed                 default                                   format
//  1  malware URLs         URLhaus, recent URLs (no key)             one URL per line, "#" comments
//  1  ... with a key       URLhaus, recent-URL export under the key  CSV, its url column
//  2  phishing domains     Phishing.Database, active domains         one domain per line
//  3  first piracy list    The Block List Project, torrent sites     hosts: "0.0.0.0 domain"
//  4  second piracy list   The Block List Project, piracy sites      hosts: "0.0.0.0 domain"
//  5  third piracy list    NextDNS, torrent websites                 one domain per line
struct FeedTable {
    FeedSource malware_urls{"https://urlhaus.abuse.ch/downloads/text_recent/",
                            FeedFormat::listed_lines, std::chrono::seconds{10}};
    // URLhaus serves its exports only under a personal abuse.ch Auth-Key.
    FeedSource keyed_malware_urls{
        "https://urlhaus-api.abuse.ch/v2/files/exports/{auth-key}/recent.csv",
        FeedFormat::urlhaus_csv, std::chrono::seconds{10}};
    FeedSource phishing_domains{"https://phish.co.za/latest/phishing-domains-ACTIVE.txt",
                                FeedFormat::listed_lines, std::chrono::seconds{10}};
    // Also what EXTERNAL_TORRENT_BLOCKLIST_URL falls back to.
    FeedSource first_piracy{"https://blocklistproject.github.io/Lists/torrent.txt",
                            FeedFormat::blocklist_lines, std::chrono::seconds{5}};
    FeedSource second_piracy{"https://blocklistproject.github.io/Lists/piracy.txt",
                             FeedFormat::blocklist_lines, std::chrono::seconds{5}};
    FeedSource third_piracy{
        "https://raw.githubusercontent.com/nextdns/piracy-blocklists/master/torrent-websites",
        FeedFormat::blocklist_lines, std::chrono::seconds{5}};
};

// The largest feed read; a longer one is a failure of that feed.
inline constexpr std::size_t kFeedSizeLimit = std::size_t{64} << 20;

struct FeedDownload {
    std::optional<std::string> text;  // the feed, valid UTF-8, unzipped when it came zipped
    std::string error;                // the failure's own words otherwise
};

// GETs `location` with the User-Agent "Mozilla/5.0" and the source's
// time-out; anything but a whole UTF-8 body with a status from 200 to 299 is
// a failure.
FeedDownload download_feed(const net::HttpClient& client, const std::string& location,
                           const FeedSource& source);

// The entries of a downloaded feed by its format's line rules; views into `text`.
FeedEntries entries_of(FeedFormat format, std::string_view text);

// `text` percent-encoded: every byte outside the unreserved characters of
// URLs (letters, digits, "-._~") as "%" and two hexadecimal digits.
std::string url_encoded(std::string_view text, bool lower_case_hex);

// `location_template` with the key, URL-encoded, in place of kAuthKeyPlaceholder.
std::string with_auth_key(std::string_view location_template, std::string_view key);

// `text` with every occurrence of `secret`, as it is and URL-encoded, masked.
std::string without_secret(std::string text, std::string_view secret);

// The part of a location after its last "/": the whole location without one.
std::string_view feed_name(std::string_view location);

}  // namespace tavrion::scanner

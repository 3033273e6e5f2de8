#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/feeds/feed_lines.h"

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
//  1  malware URLs         URLhaus, recent-URL export under the key  CSV, its url column
//  2  phishing domains     Phishing.Database, active domains         one domain per line
//  3  first piracy list    The Block List Project, torrent sites     hosts: "0.0.0.0 domain"
//  4  second piracy list   The Block List Project, piracy sites      hosts: "0.0.0.0 domain"
//  5  third piracy list    NextDNS, torrent websites                 one domain per line
struct FeedTable {
    // URLhaus serves its lists only under a personal abuse.ch Auth-Key: every
    // download without one answers 410, so without a key it is not asked.
    FeedSource malware_urls{"https://urlhaus-api.abuse.ch/v2/files/exports/{auth-key}/recent.csv",
                            FeedFormat::urlhaus_csv, std::chrono::seconds{10}};
    FeedSource phishing_domains{"https://phish.co.za/latest/phishing-domains-ACTIVE.txt",
                                FeedFormat::listed_lines, std::chrono::seconds{10}};
    // Also what EXTERNAL_TORRENT_BLOCKLIST_URL falls back to when absent or
    // empty.
    FeedSource first_piracy{"https://blocklistproject.github.io/Lists/torrent.txt",
                            FeedFormat::blocklist_lines, std::chrono::seconds{5}};
    FeedSource second_piracy{"https://blocklistproject.github.io/Lists/piracy.txt",
                             FeedFormat::blocklist_lines, std::chrono::seconds{5}};
    FeedSource third_piracy{
        "https://raw.githubusercontent.com/nextdns/piracy-blocklists/master/torrent-websites",
        FeedFormat::blocklist_lines, std::chrono::seconds{5}};
};

// The value of a feed's address setting that turns the feed off, in any
// letter case and with blanks around it.
inline constexpr std::string_view kFeedOff = "off";
bool is_feed_switched_off(std::string_view setting);

// The largest feed read; a longer one is a failure of that feed.
inline constexpr std::size_t kFeedSizeLimit = std::size_t{64} << 20;

// What a server gave to tell later whether its feed changed.
struct FeedValidators {
    std::string etag;
    std::string last_modified;

    bool empty() const { return etag.empty() && last_modified.empty(); }
};

struct FeedDownload {
    std::optional<std::string> text;  // the feed, valid UTF-8, unzipped when it came zipped
    bool not_modified = false;        // 304: the copy the validators came from is current
    FeedValidators validators;        // of the answer, with a text or not modified
    std::string error;                // the failure's own words otherwise

    bool failed() const { return !text && !not_modified; }
};

// GETs `location` with the User-Agent "Mozilla/5.0" and the source's
// time-out, conditionally when `validators` holds any (If-None-Match,
// If-Modified-Since). Anything but a whole UTF-8 body with a status from 200
// to 299, or a 304 to a conditional request, is a failure.
// A location that holds the Auth-Key (`keyed`) is asked for the feed as it
// is: a decoder's own buffers, freed without being overwritten, would keep
// an answer that quotes the key.
FeedDownload download_feed(const net::HttpClient& client, const std::string& location,
                           const FeedSource& source, const FeedValidators& validators = {},
                           bool keyed = false);

// The entries of a downloaded feed by its format's line rules; views into `text`.
FeedEntries entries_of(FeedFormat format, std::string_view text);

// `location_template` with the key, URL-encoded, in place of kAuthKeyPlaceholder.
std::string with_auth_key(std::string_view location_template, std::string_view key);

// The part of a location after its last "/": the whole location without one.
std::string_view feed_name(std::string_view location);

}  // namespace tavrion::scanner

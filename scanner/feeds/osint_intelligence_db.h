#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.h"
#include "scanner/feeds/compact_string_set.h"
#include "scanner/feeds/feed_cache.h"
#include "scanner/feeds/threat_feeds.h"
#include "scanner/scan_sink.h"
#include "storage/json_document.h"

// The scanner's threat-intelligence store: three sets filled once per run by
// `sync_databases` on a background thread, first from the copies the last
// runs left in the feed cache, then from the public feeds whose copies are
// older than their freshness. Scans never wait for the sync and see whatever
// it has added so far.
namespace tavrion::scanner {

enum class ThreatSet { malicious_urls, malicious_domains, piracy_domains };

// Which feeds the sync downloads.
enum class FeedRefresh {
    when_stale,  // those whose copy is missing or older than its freshness
    always,      // every feed, whatever the age of its copy
    never,       // none: the copies only
};

// A copy older than this is stale: its entries are not used.
inline constexpr std::chrono::hours kLongestCopyAge{24 * 7};

struct OsintFeedOptions {
    FeedTable feeds{};
    net::HttpClientOptions http{};  // CA bundle and the abort flag that ends a download
    // The URLhaus Auth-Key, asked once by the sync on its own thread; an
    // empty text, or no function, means none, and the malware-URL feed is
    // then not asked.
    std::function<std::string()> urlhaus_auth_key{};
    // Where the copies of the feeds are kept; none: every sync downloads all.
    std::optional<std::filesystem::path> cache_folder{};
    // Where the sync records how it ended (storage/feed_sync_record.h), for
    // the control panel's dashboard; none: not recorded.
    std::optional<std::filesystem::path> sync_record{};
    FeedRefresh refresh = FeedRefresh::when_stale;
    std::function<FeedClock::time_point()> now = FeedClock::now;
};

class OSINTIntelligenceDB {
  public:
    explicit OSINTIntelligenceDB(storage::Json settings, OsintFeedOptions options = {});

    // Loads the cached copies, then downloads the five feeds in order into the
    // sets, reporting through `log`, on the calling thread. `is_ready` turns
    // true as soon as the copies give what a finished sync would, and at the
    // latest once all five feeds are through. Meant to run once per program run.
    void sync_databases(LogSink log);

    // Adds entries to one set under `sets_lock`, held for this call only.
    void add_entries(ThreatSet set, const std::vector<std::string>& entries);

    // Lookups for the scan; each takes `sets_lock` for its own duration.
    bool is_malicious_url(std::string_view url) const;
    bool is_malicious_domain(std::string_view domain) const;
    // A non-empty entry equals the domain, or "." followed by an entry occurs
    // anywhere in the domain.
    bool is_piracy_listed(std::string_view domain) const;

    struct Sizes {
        std::size_t malicious_urls = 0;
        std::size_t malicious_domains = 0;
        std::size_t piracy_domains = 0;
    };
    // Distinct entries of each set, read under one hold of the lock.
    Sizes sizes() const;

    // When the oldest data in the sets was fetched: of each feed that gave
    // entries, its latest copy or download; none before any feed did.
    std::optional<FeedClock::time_point> oldest_data() const;

    // True once the sync has gone through all five feeds; read without the lock.
    std::atomic<bool> is_ready{false};

  private:
    struct FeedRun;
    class Sync;

    void add_feed_entries(ThreatSet set, const FeedEntries& entries);
    void note_fetched(std::size_t feed, FeedClock::time_point at);
    std::string first_piracy_location() const;
    CompactStringSet& set_of(ThreatSet set);

    storage::Json settings_;
    OsintFeedOptions options_;
    mutable std::mutex sets_lock;
    CompactStringSet malicious_domains;                                 // case as received
    CompactStringSet malicious_urls;                                    // case as received
    CompactStringSet piracy_domains;                                    // lower case
    std::array<std::optional<FeedClock::time_point>, 5> fetched_at_{};  // per feed, in order
};

}  // namespace tavrion::scanner

#include "scanner/osint_intelligence_db.h"

#include <array>
#include <exception>
#include <utility>

#include "scanner/piracy_match.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

constexpr std::string_view kTorrentBlocklistSetting = "EXTERNAL_TORRENT_BLOCKLIST_URL";

constexpr std::string_view kStartLine =
    "[OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...";
constexpr std::string_view kSyncFailedPrefix = "[OSINT] Fallimento parziale sync DB: ";
constexpr std::string_view kPhishingFallbackLine =
    "[OSINT] Phishing Feed non raggiungibile, uso fallback.";
constexpr std::string_view kPiracyFailedPrefix = "[OSINT] Timeout feed pirateria secondario: ";

std::string completion_line(const OSINTIntelligenceDB::Sizes& sizes) {
    return "[OSINT] Deep Sync completato. " + std::to_string(sizes.malicious_urls) + " malware, " +
           std::to_string(sizes.malicious_domains) + " phishing, " +
           std::to_string(sizes.piracy_domains) + " nodi pirata/torrent.";
}

}  // namespace

OSINTIntelligenceDB::OSINTIntelligenceDB(storage::Json settings, OsintFeedOptions options)
    : settings_(std::move(settings)), options_(std::move(options)) {}

void OSINTIntelligenceDB::sync_databases(LogSink log) {
    // The Auth-Key sits in feed 1's location, and a server or the network may
    // quote that location back: no line leaves here with the key in it.
    std::string key;
    const auto report = [&log, &key](std::string_view line) {
        log(without_secret(std::string(line), key));
    };
    report(kStartLine);
    try {
        if (options_.urlhaus_auth_key) {
            key = std::string(text::trim_white_space(options_.urlhaus_auth_key()));
        }
        const net::HttpClient client(options_.http);
        const FeedTable& feeds = options_.feeds;

        const FeedSource& malware = key.empty() ? feeds.malware_urls : feeds.keyed_malware_urls;
        if (const auto error = sync_feed(client, ThreatSet::malicious_urls,
                                         with_auth_key(malware.location, key), malware)) {
            report(std::string(kSyncFailedPrefix) + *error);
            return;
        }

        if (sync_feed(client, ThreatSet::malicious_domains, feeds.phishing_domains.location,
                      feeds.phishing_domains)) {
            report(kPhishingFallbackLine);
        }

        const std::array<std::pair<std::string, const FeedSource*>, 3> piracy_feeds{{
            {first_piracy_location(), &feeds.first_piracy},
            {feeds.second_piracy.location, &feeds.second_piracy},
            {feeds.third_piracy.location, &feeds.third_piracy},
        }};
        for (const auto& [location, source] : piracy_feeds) {
            if (sync_feed(client, ThreatSet::piracy_domains, location, *source)) {
                report(std::string(kPiracyFailedPrefix) + std::string(feed_name(location)));
            }
        }

        report(completion_line(sizes()));
        is_ready = true;
    } catch (const std::exception& failure) {
        report(std::string(kSyncFailedPrefix) + failure.what());
    }
}

std::optional<std::string> OSINTIntelligenceDB::sync_feed(const net::HttpClient& client,
                                                          ThreatSet set,
                                                          const std::string& location,
                                                          const FeedSource& source) {
    // Downloading and parsing happen outside the lock; only the additions
    // hold it, so scans keep running meanwhile.
    const FeedDownload download = download_feed(client, location, source);
    if (!download.text) {
        return download.error;
    }
    add_feed_entries(set, entries_of(source.format, *download.text));
    return std::nullopt;
}

void OSINTIntelligenceDB::add_feed_entries(ThreatSet set, const FeedEntries& entries) {
    const std::lock_guard guard(sets_lock);
    CompactStringSet& target = set_of(set);
    target.reserve(entries.entries().size(), entries.characters());
    target.insert_all(entries.entries());
}

void OSINTIntelligenceDB::add_entries(ThreatSet set, const std::vector<std::string>& entries) {
    FeedEntries views;
    for (const std::string& entry : entries) {
        views.add_view(entry);
    }
    add_feed_entries(set, views);
}

std::string OSINTIntelligenceDB::first_piracy_location() const {
    if (settings_.is_object()) {
        const auto setting = settings_.find(kTorrentBlocklistSetting);
        if (setting != settings_.end() && setting->is_string()) {
            return setting->get<std::string>();
        }
    }
    return options_.feeds.first_piracy.location;
}

CompactStringSet& OSINTIntelligenceDB::set_of(ThreatSet set) {
    switch (set) {
        case ThreatSet::malicious_urls:
            return malicious_urls;
        case ThreatSet::malicious_domains:
            return malicious_domains;
        case ThreatSet::piracy_domains:
            break;
    }
    return piracy_domains;
}

bool OSINTIntelligenceDB::is_malicious_url(std::string_view url) const {
    const std::lock_guard guard(sets_lock);
    return malicious_urls.contains(url);
}

bool OSINTIntelligenceDB::is_malicious_domain(std::string_view domain) const {
    const std::lock_guard guard(sets_lock);
    return malicious_domains.contains(domain);
}

bool OSINTIntelligenceDB::is_piracy_listed(std::string_view domain) const {
    const std::lock_guard guard(sets_lock);
    return is_piracy_listed_in(piracy_domains, domain);
}

OSINTIntelligenceDB::Sizes OSINTIntelligenceDB::sizes() const {
    const std::lock_guard guard(sets_lock);
    return {malicious_urls.size(), malicious_domains.size(), piracy_domains.size()};
}

}  // namespace tavrion::scanner

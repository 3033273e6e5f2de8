/*
 * Fills the three threat sets from cached copies and downloads, and answers the scan's lookups on
 * them. A Sync object carries one run: it plans the five feeds, loads their copies, reads the
 * Auth-Key, downloads what is not fresh, writes new copies and at last records the outcome. The
 * five places in kFeedSlots, in the array of plan_feeds, in `runs_` and in `fetched_at_` mean the
 * same feed, so they must change together. The sets and the fetch times are shared with scanning
 * threads and are touched only under `sets_lock`, while `is_ready` is atomic and read without it.
 */
#include "scanner/feeds/osint_intelligence_db.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "scanner/feeds/piracy_match.h"
#include "scanner/scan_settings.h"
#include "storage/data_folder.h"
#include "storage/feed_sync_record.h"
#include "text/secret_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

// Replaces the address of the first piracy feed only; first_piracy_location tells how its values
// are read.
constexpr std::string_view kTorrentBlocklistSetting = "EXTERNAL_TORRENT_BLOCKLIST_URL";

constexpr std::string_view kStartLine =
    "[OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...";
constexpr std::string_view kSyncFailedPrefix = "[OSINT] Fallimento parziale sync DB: ";
constexpr std::string_view kPhishingFallbackLine =
    "[OSINT] Phishing Feed non raggiungibile, uso fallback.";
constexpr std::string_view kPiracyFailedPrefix = "[OSINT] Timeout feed pirateria secondario: ";
constexpr std::string_view kNoAuthKeyLine =
    "[OSINT] Feed malware URL (URLhaus) non scaricato: serve una Auth-Key abuse.ch, da "
    "inserire nel Pannello di Controllo (pagina \"API Gateway\", campo \"URLhaus Auth-Key\").";
constexpr std::string_view kOfflineLine =
    "[OSINT] Modalità offline: uso solo le copie in cache, nessun download.";
constexpr std::string_view kEmptyCacheLine =
    "[OSINT] Nessuna copia utilizzabile dei feed in cache: attendere il download.";

// The five feeds in the order of the sync: the set each fills, the name of
// its copy in the cache and its name in the log.
struct FeedSlot {
    ThreatSet set;
    std::string_view copy_name;
    std::string_view label;
};
// Three slots fill the same set, so their entries merge there. The copy name ties a slot to its
// file across runs: changing one leaves the old copy unread.
constexpr std::array<FeedSlot, 5> kFeedSlots{{
    {ThreatSet::malicious_urls, "urlhaus_malware_urls", "malware URL (URLhaus)"},
    {ThreatSet::malicious_domains, "phishing_domains", "phishing"},
    {ThreatSet::piracy_domains, "piracy_1", "pirateria 1"},
    {ThreatSet::piracy_domains, "piracy_2", "pirateria 2"},
    {ThreatSet::piracy_domains, "piracy_3", "pirateria 3"},
}};
constexpr std::size_t kMalwareFeed = 0;
// Limit in bytes for ETag and Last-Modified together: 1000 and 29 make 1029, so both are dropped.
constexpr std::size_t kLongestValidators = 1024;
// The feeds after this place are the piracy lists; refresh_feeds loops from the next index to the
// end.
constexpr std::size_t kPhishingFeed = 1;

std::string completion_line(const OSINTIntelligenceDB::Sizes& sizes) {
    return "[OSINT] Deep Sync completato. " + std::to_string(sizes.malicious_urls) + " malware, " +
           std::to_string(sizes.malicious_domains) + " phishing, " +
           std::to_string(sizes.piracy_domains) + " nodi pirata/torrent.";
}

// Only 1 takes the singular, so zero reads "0 voci".
std::string counted(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "3 ore", "1 giorno": the age of a copy as the log gives it.
std::string age_text(FeedClock::duration age) {
    using std::chrono::duration_cast;
    // The casts cut off the remainder, so 119 minutes read "1 ora".
    const auto minutes = duration_cast<std::chrono::minutes>(age).count();
    if (minutes < 1) {
        return "meno di un minuto";
    }
    if (minutes < 60) {
        return counted(minutes, "minuto", "minuti");
    }
    const auto hours = duration_cast<std::chrono::hours>(age).count();
    // Hours run up to 47, so that the first age given in days is "2 giorni"; 71 hours still read
    // as 2 days.
    if (hours < 48) {
        return counted(hours, "ora", "ore");
    }
    return counted(hours / 24, "giorno", "giorni");
}

std::string copy_line(std::string_view label, std::size_t entries, FeedClock::duration age) {
    return "[OSINT] Cache " + std::string(label) + ": " +
           counted(static_cast<long long>(entries), "voce", "voci") + ", dati di " + age_text(age) +
           " fa.";
}

std::string stale_copy_line(std::string_view label, FeedClock::duration age) {
    return "[OSINT] Cache " + std::string(label) + " scaduta: dati di " + age_text(age) +
           " fa, oltre 7 giorni; non usati fino al prossimo download riuscito.";
}

std::string ignored_copy_line(std::string_view label, std::string_view problem) {
    return "[WARN] Copia in cache del feed " + std::string(label) + " ignorata (" +
           std::string(problem) + "): il feed viene scaricato di nuovo.";
}

// Counts the entries as the copies gave them, duplicates included, so the number can exceed the
// sizes in the completion line.
std::string cache_summary_line(std::size_t entries, std::size_t copies,
                               FeedClock::duration oldest) {
    return "[OSINT] Cache locale caricata: " +
           counted(static_cast<long long>(entries), "voce", "voci") + " da " +
           counted(static_cast<long long>(copies), "feed", "feed") + ", la copia più vecchia di " +
           age_text(oldest) + ".";
}

std::string unchanged_line(std::string_view label) {
    return "[OSINT] Feed " + std::string(label) +
           " invariato sul server (304): copia in cache rinnovata.";
}

std::string unwritable_cache_line(const std::filesystem::path& folder, std::string_view error) {
    return "[WARN] Cache dei feed non scrivibile (" + folder.string() + "): " + std::string(error) +
           ". I feed restano in memoria per questa sessione.";
}

std::string unwritable_record_line(std::string_view error) {
    return "[WARN] Registro dell'ultima sincronizzazione (" +
           std::string(storage::kFeedSyncRecordFileName) +
           ") non scrivibile: " + std::string(error) + ".";
}

}  // namespace

// One feed of the sync: where it is read, how fresh its copy must be, and
// the copy the cache held for it.
struct OSINTIntelligenceDB::FeedRun {
    std::size_t feed = 0;  // its place among the five
    // Null until plan_feeds has run, as is `source`.
    const FeedSlot* slot = nullptr;
    const FeedSource* source = nullptr;
    std::string address;   // the location as the copy records it
    std::string location;  // the location asked, the Auth-Key in it
    FeedClock::duration freshness{};
    std::optional<FeedCopy> copy;  // usable or stale: its validators still tell
    // False for a stale copy, which stays out of the sets until the server confirms it with a 304.
    bool copy_in_sets = false;
    // Stays not_asked for a feed that is turned off, or that needs the key when there is neither a
    // key nor a usable copy.
    storage::FeedSyncResult result = storage::FeedSyncResult::not_asked;
    // Counts duplicates. A failed download leaves the number the copy gave.
    std::size_t entries = 0;  // what the copy or the download gave the set
};

// One run of sync_databases: the feeds, the cache and the log.
class OSINTIntelligenceDB::Sync {
  public:
    // Without a cache folder `cache_` stays empty, and both loading and keeping copies do nothing.
    Sync(OSINTIntelligenceDB& db, LogSink log) : db_(db), log_(std::move(log)) {
        if (db_.options_.cache_folder) {
            cache_.emplace(*db_.options_.cache_folder);
        }
    }
    // The key is held for the length of one run and wiped here, also when the run ended in an
    // exception.
    ~Sync() { text::wipe(key_); }
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void run() {
        report(kStartLine);
        try {
            sync_feeds();
        } catch (const std::exception& failure) {
            report(std::string(kSyncFailedPrefix) + text::without_secret(failure.what(), key_));
        }
        // A block of its own, so that the record is written after a failed sync too and a failure
        // to write it ends in a log line instead of leaving the thread.
        try {
            record_sync();
        } catch (const std::exception& failure) {
            report(unwritable_record_line(failure.what()));
        }
    }

  private:
    void report(std::string_view line) const { log_(std::string(line)); }

    void sync_feeds() {
        // Comes before the copies are loaded, since reading a copy needs the slot and the address
        // set here.
        plan_feeds();
        load_copies();
        if (db_.options_.urlhaus_auth_key) {
            std::string stored = db_.options_.urlhaus_auth_key();
            // The trimmed text is a view into `stored`, so it must be copied into `key_` before
            // `stored` is wiped.
            key_ = text::trim_white_space(stored);
            text::wipe(stored);
        }
        // Without a key the malware feed is not asked and cannot end the sync early, so one loaded
        // copy of any feed is enough. With a key, a failed malware download ends the sync unless
        // that feed's copy is in the sets, so readiness waits for the download when there is none.
        if (copies_loaded_ > 0 && (key_.empty() || runs_[kMalwareFeed].copy_in_sets)) {
            db_.is_ready = true;  // as ready as a sync that fails wherever it can
        }
        if (db_.options_.refresh == FeedRefresh::never) {
            report(kOfflineLine);
        } else if (!refresh_feeds()) {
            // The malware feed failed and had no copy in the sets: no completion line is written,
            // and this run leaves `is_ready` unset. The sync record still follows.
            return;
        }
        report(completion_line(db_.sizes()));
        db_.is_ready = true;
    }

    // However the sync ended, the dashboard learns what each feed gave.
    void record_sync() const {
        if (!db_.options_.sync_record) {
            return;
        }
        // Taken before the record is built: these are distinct entries per set, while the feeds
        // below carry their own counts with duplicates.
        const Sizes sizes = db_.sizes();
        storage::FeedSyncRecord record{
            std::chrono::floor<std::chrono::seconds>(db_.options_.now()),
            {},
            {sizes.malicious_urls, sizes.malicious_domains, sizes.piracy_domains}};
        for (std::size_t index = 0; index < runs_.size(); ++index) {
            // The label comes from kFeedSlots and not from the run, whose slot is still null if
            // the sync failed before the planning was done.
            record.feeds.push_back(
                {std::string(kFeedSlots[index].label), runs_[index].result, runs_[index].entries});
        }
        const storage::WriteOutcome outcome =
            storage::write_feed_sync_record(*db_.options_.sync_record, record);
        if (!outcome.written) {
            report(unwritable_record_line(outcome.error));
        }
    }

    void plan_feeds() {
        const FeedTable& feeds = db_.options_.feeds;
        // The order must be that of kFeedSlots. The pointers lead into the database's options,
        // which outlive the run. The first piracy feed takes its address from the settings but
        // keeps the format of its built-in source.
        const std::array<std::pair<const FeedSource*, std::string>, 5> sources{{
            {&feeds.malware_urls, feeds.malware_urls.location},
            {&feeds.phishing_domains, feeds.phishing_domains.location},
            {&feeds.first_piracy, db_.first_piracy_location()},
            {&feeds.second_piracy, feeds.second_piracy.location},
            {&feeds.third_piracy, feeds.third_piracy.location},
        }};
        const auto lists_freshness = read_cache_duration(db_.settings_);
        const auto piracy_freshness = read_torrent_blocklist_ttl(db_.settings_);
        for (std::size_t index = 0; index < sources.size(); ++index) {
            FeedRun& run = runs_[index];
            run.feed = index;
            run.slot = &kFeedSlots[index];
            run.source = sources[index].first;
            run.address = sources[index].second;
            run.freshness =
                run.slot->set == ThreatSet::piracy_domains ? piracy_freshness : lists_freshness;
        }
    }

    // Every usable copy goes into the sets before anything is downloaded.
    void load_copies() {
        if (!cache_) {
            return;
        }
        const FeedClock::time_point now = db_.options_.now();
        std::size_t entries = 0;
        FeedClock::duration oldest{};
        for (FeedRun& run : runs_) {
            if (run.address.empty()) {
                continue;  // a feed turned off has no copy
            }
            CacheRead read = cache_->read(run.slot->copy_name, run.address);
            // A copy with a problem is left out altogether, validators included, so the feed is
            // asked for in full.
            if (!read.problem.empty()) {
                report(ignored_copy_line(run.slot->label, read.problem));
                continue;
            }
            if (!read.copy) {
                continue;
            }
            // Kept before the age is tested: a stale copy still lends its validators to the
            // request, and a 304 then makes its entries usable again.
            run.copy = std::move(read.copy);
            const FeedClock::duration age = age_of(*run.copy, now);
            // A copy of exactly 168 hours is still used; one second more makes it stale.
            if (age > kLongestCopyAge) {
                report(stale_copy_line(run.slot->label, age));
                continue;
            }
            const std::size_t count = add_copy(run);
            report(copy_line(run.slot->label, count, age));
            entries += count;
            oldest = std::max(oldest, age);
            ++copies_loaded_;
        }
        report(copies_loaded_ > 0 ? cache_summary_line(entries, copies_loaded_, oldest)
                                  : std::string(kEmptyCacheLine));
    }

    static FeedClock::duration age_of(const FeedCopy& copy, FeedClock::time_point now) {
        // A copy dated in the future, as after the clock was set back, counts as new here. refresh
        // does not take such a copy as fresh and downloads the feed again.
        return std::max(now - copy.fetched_at, FeedClock::duration::zero());
    }

    std::size_t add_copy(FeedRun& run) {
        const FeedEntries entries = entries_of_copy(run.copy->entries);
        db_.add_feed_entries(run.slot->set, entries);
        // Passes on the copy's own date, so oldest_data tells the age of the data and not the time
        // of loading.
        db_.note_fetched(run.feed, run.copy->fetched_at);
        run.copy_in_sets = true;
        run.result = storage::FeedSyncResult::cached;
        run.entries = entries.entries().size();
        return run.entries;
    }

    // False when the sync ends at the malware-URL feed.
    bool refresh_feeds() {
        FeedRun& malware = runs_[kMalwareFeed];
        if (key_.empty()) {
            report(kNoAuthKeyLine);
        } else if (const auto error = refresh_with_key(malware)) {
            // The error was already masked by refresh. With the copy in the sets the sync goes on
            // to the other feeds; without it the whole sync stops here.
            report(std::string(kSyncFailedPrefix) + *error);
            if (!malware.copy_in_sets) {
                return false;
            }
        }
        // A phishing failure does not stop the sync. Its wording is dropped, and what the copy
        // gave, if there was one, stays in the set.
        if (refresh(runs_[kPhishingFeed], runs_[kPhishingFeed].address, false)) {
            report(kPhishingFallbackLine);
        }
        for (std::size_t index = kPhishingFeed + 1; index < runs_.size(); ++index) {
            // A feed turned off is not asked; the log reads it as failed.
            FeedRun& run = runs_[index];
            // An empty address must be tested first, so that no request is made for a feed that is
            // turned off.
            if (run.address.empty() || refresh(run, run.address, false)) {
                report(std::string(kPiracyFailedPrefix) + std::string(feed_name(run.address)));
            }
        }
        return true;
    }

    // The feed whose location takes the Auth-Key.
    std::optional<std::string> refresh_with_key(FeedRun& run) {
        // The key goes into this local text only. `run.address` stays without it, and that is the
        // address written with the copy.
        std::string location = with_auth_key(run.address, key_);
        std::optional<std::string> error = refresh(run, location, true);
        text::wipe(location);
        return error;
    }

    // Downloads the feed unless its copy is fresh; the failure's words when
    // the download fails. A feed asked with the key (`keyed`) may quote it:
    // the key is masked before its entries are read.
    std::optional<std::string> refresh(FeedRun& run, const std::string& location, bool keyed) {
        // Read before the request, so the data is never dated later than it was asked for.
        const FeedClock::time_point now = db_.options_.now();
        // With a freshness of 6 hours, a copy of 5 hours is kept and one of exactly 6 is
        // downloaded. A copy dated after `now` is not fresh, and FeedRefresh::always skips the
        // test. A stale or absent copy is not in the sets and always leads to a download.
        if (run.copy_in_sets && db_.options_.refresh == FeedRefresh::when_stale &&
            now >= run.copy->fetched_at && now - run.copy->fetched_at < run.freshness) {
            return std::nullopt;
        }
        // Downloading and parsing happen outside the lock; only the
        // additions hold it, so scans keep running meanwhile.
        FeedDownload download =
            download_feed(client_, location, *run.source,
                          run.copy ? run.copy->validators : FeedValidators{}, keyed);
        if (download.failed()) {
            run.result = storage::FeedSyncResult::failed;
            // The error may quote the address asked, key included, so it is masked before it
            // reaches the log and the raw text is wiped.
            std::string error = text::without_secret(download.error, key_);
            text::wipe(download.error);
            return error;
        }
        if (download.not_modified) {
            report(unchanged_line(run.slot->label));
            // The new date must be set before add_copy, which passes it to note_fetched. This
            // branch needs `run.copy`: a 304 answers a request that carried the validators of a
            // copy.
            run.copy->fetched_at = now;
            run.copy->validators = std::move(download.validators);
            // Entries of a copy loaded at the start are already in the set; only a stale one is
            // added now.
            if (!run.copy_in_sets) {
                add_copy(run);
            }
            run.result = storage::FeedSyncResult::cached;
            db_.note_fetched(run.feed, now);
        } else {
            if (keyed) {
                // Entries and copy are both made from the masked text, so the key reaches neither
                // the sets nor the disk through them.
                std::string masked = text::without_secret(*download.text, key_);
                text::wipe(*download.text);
                download.text = std::move(masked);
            }
            const FeedEntries entries = entries_of(run.source->format, *download.text);
            // Adds to what the cached copy gave and removes nothing: an entry the feed has since
            // dropped stays in the set for this run. The views lead into `download.text`, which
            // lives until the end of this call.
            db_.add_feed_entries(run.slot->set, entries);
            db_.note_fetched(run.feed, now);
            run.result = storage::FeedSyncResult::downloaded;
            run.entries = entries.entries().size();
            if (cache_) {
                // Made only when there is a cache to write it to, which spares a second text of
                // the whole feed.
                run.copy = FeedCopy{run.address, download.validators, now, copy_text_of(entries)};
            }
        }
        keep_copy(run);
        return std::nullopt;
    }

    void keep_copy(FeedRun& run) {
        if (!cache_ || !run.copy) {
            return;
        }
        // Validators that quote the key would carry it to the disk; any real
        // validator is a few dozen characters.
        const FeedValidators& validators = run.copy->validators;
        // A validator that masking changes contains the key. Both are then cleared together, while
        // the entries of the copy are still written.
        if (text::without_secret(validators.etag, key_) != validators.etag ||
            text::without_secret(validators.last_modified, key_) != validators.last_modified ||
            validators.etag.size() + validators.last_modified.size() > kLongestValidators) {
            text::wipe(run.copy->validators.etag);
            text::wipe(run.copy->validators.last_modified);
        }
        const std::string error = cache_->write(run.slot->copy_name, *run.copy);
        // Each feed still tries to write its copy, but only the first failure of the run is
        // reported, as a folder that cannot be written would give the same line for each feed.
        if (!error.empty() && !cache_write_failed_) {
            cache_write_failed_ = true;
            report(unwritable_cache_line(cache_->folder(), error));
        }
    }

    // Must stay declared before `client_`, whose initializer reads the options through it.
    OSINTIntelligenceDB& db_;
    LogSink log_;
    const net::HttpClient client_{db_.options_.http};
    std::optional<FeedCache> cache_;
    std::array<FeedRun, 5> runs_{};
    std::string key_;
    std::size_t copies_loaded_ = 0;
    bool cache_write_failed_ = false;
};

OSINTIntelligenceDB::OSINTIntelligenceDB(storage::Json settings, OsintFeedOptions options)
    : settings_(std::move(settings)), options_(std::move(options)) {}

void OSINTIntelligenceDB::sync_databases(LogSink log) {
    // The Sync lives for this statement only, so the key is wiped by the time the call returns.
    Sync(*this, std::move(log)).run();
}

void OSINTIntelligenceDB::add_feed_entries(ThreatSet set, const FeedEntries& entries) {
    // The mutex is not recursive: no caller may hold it already. The entries are parsed
    // beforehand, so scans wait only for the insertion.
    const std::lock_guard guard(sets_lock);
    CompactStringSet& target = set_of(set);
    // Both numbers count duplicates, so they are an upper bound for what this call adds.
    target.reserve(entries.entries().size(), entries.characters());
    target.insert_all(entries.entries());
}

void OSINTIntelligenceDB::add_entries(ThreatSet set, const std::vector<std::string>& entries) {
    // Holds views into the caller's strings, which last for the whole call; nothing is copied
    // here.
    FeedEntries views;
    for (const std::string& entry : entries) {
        views.add_view(entry);
    }
    add_feed_entries(set, views);
}

// An empty address is what the control panel writes for a field left as it
// was: the built-in feed stays in force. Only the word "off" turns it off.
std::string OSINTIntelligenceDB::first_piracy_location() const {
    // Settings that are not an object, or a value that is not a string, count as unset and leave
    // the built-in address in force.
    if (settings_.is_object()) {
        const auto setting = settings_.find(kTorrentBlocklistSetting);
        if (setting != settings_.end() && setting->is_string()) {
            const auto& location = setting->get_ref<const std::string&>();
            if (is_feed_switched_off(location)) {
                // The empty address marks the feed as off for the rest of the run: load_copies
                // passes over it and refresh_feeds does not ask for it.
                return {};
            }
            if (!location.empty()) {
                return location;
            }
        }
    }
    return options_.feeds.first_piracy.location;
}

// The caller must hold `sets_lock` for as long as it uses the reference.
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
    // The lock is held through the whole match, since the sync may be adding to the set meanwhile.
    return is_piracy_listed_in(piracy_domains, domain);
}

void OSINTIntelligenceDB::note_fetched(std::size_t feed, FeedClock::time_point at) {
    const std::lock_guard guard(sets_lock);
    std::optional<FeedClock::time_point>& fetched = fetched_at_.at(feed);
    // Keeps the later date, so a copy noted first gives way to its download and a call with an
    // older date changes nothing. at() throws for a place beyond the five.
    fetched = fetched ? std::max(*fetched, at) : at;
}

std::optional<FeedClock::time_point> OSINTIntelligenceDB::oldest_data() const {
    const std::lock_guard guard(sets_lock);
    std::optional<FeedClock::time_point> oldest;
    for (const std::optional<FeedClock::time_point>& fetched : fetched_at_) {
        // Feeds that gave nothing are passed over. With one feed fetched 2 hours ago and another 3
        // days ago, the result is the time 3 days ago.
        if (fetched && (!oldest || *fetched < *oldest)) {
            oldest = fetched;
        }
    }
    return oldest;
}

OSINTIntelligenceDB::Sizes OSINTIntelligenceDB::sizes() const {
    const std::lock_guard guard(sets_lock);
    // One hold for all three, so the sizes belong to the same moment even while a sync is adding.
    return {malicious_urls.size(), malicious_domains.size(), piracy_domains.size()};
}

}  // namespace tavrion::scanner

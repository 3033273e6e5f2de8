#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "control_panel/dashboard_state.h"
#include "control_panel/enterprise_json_parser.h"
#include "control_panel/panel_pages.h"
#include "control_panel/testing/fake_key_store.h"
#include "scanner/feeds/threat_feeds.h"
#include "scanner/reputation/online_reputation.h"
#include "scanner/scan_settings.h"
#include "storage/data_folder.h"
#include "storage/feed_sync_record.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::control_panel {
namespace {

using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;

// What the scanner reads from a settings document in which every field was
// applied empty, as the panel writes a field left untouched.
std::map<std::string, std::string> scanner_values_after_an_empty_apply() {
    TemporaryFolder folder;
    EnterpriseJSONParser settings(folder / "tavrion_settings.json");
    for (const PageSpec& page : panel_pages()) {
        for (const FieldSpec& field : page_fields(page.id)) {
            if (!is_api_key(field.key)) {
                settings.update_flat_value(field.key, "");
            }
        }
    }
    const Json& document = settings.content();
    const scanner::PenaltySettings penalties = scanner::read_penalty_settings(document);
    const auto milliseconds = [](std::chrono::milliseconds value) {
        return std::to_string(value.count());
    };
    const auto points = [](scanner::Points value) {
        return std::to_string(static_cast<long long>(value));
    };
    return {
        {"AI_SCORE_PENALTIES.NO_HTTPS", points(penalties.no_https)},
        {"AI_SCORE_PENALTIES.LONG_URL", points(penalties.long_url)},
        {"AI_SCORE_PENALTIES.SHORTENER", points(penalties.shortener)},
        {"AI_SCORE_PENALTIES.MALICIOUS_DB", points(penalties.malicious_db)},
        {"AI_SCORE_PENALTIES.DECEPTIVE_LINK", points(penalties.deceptive_link)},
        {"AI_SCORE_PENALTIES.LOOKALIKE", points(penalties.lookalike)},
        {"AI_SCORE_PENALTIES.CREDENTIAL_FORM", points(penalties.credential_form)},
        {"AI_SCORE_PENALTIES.BRAND_MISMATCH", points(penalties.brand_mismatch)},
        {"CACHE_DURATION", milliseconds(scanner::read_cache_duration(document))},
        {"REQUEST_TIMEOUT", milliseconds(scanner::read_request_timeout(document))},
        {"EXTERNAL_TORRENT_BLOCKLIST_TTL",
         milliseconds(scanner::read_torrent_blocklist_ttl(document))},
        {"URLHAUS_API",
         scanner::read_urlhaus_endpoint(document).value_or(scanner::ReputationEndpoints{}.urlhaus)},
        // The feed sync reads an empty address as its built-in one.
        {"EXTERNAL_TORRENT_BLOCKLIST_URL", scanner::FeedTable{}.first_piracy.location},
    };
}

// A placeholder is a promise: the field left empty keeps exactly that value
// in force in the scanner.
TEST(PanelDefaults, EachPlaceholderIsWhatTheScannerUsesForTheEmptyField) {
    const std::map<std::string, std::string> in_force = scanner_values_after_an_empty_apply();
    std::size_t shown = 0;
    for (const PageSpec& page : panel_pages()) {
        for (const FieldSpec& field : page_fields(page.id)) {
            if (field.default_value == nullptr) {
                continue;
            }
            SCOPED_TRACE(field.key);
            ++shown;
            ASSERT_TRUE(in_force.contains(field.key));
            EXPECT_EQ(field.default_value, in_force.at(field.key));
        }
    }
    EXPECT_EQ(shown, in_force.size());
}

TEST(PanelDefaults, TheTorrentFieldNamesTheWordThatTurnsTheFeedOff) {
    const auto fields = page_fields(PageId::network);
    const auto torrent = std::ranges::find_if(fields, [](const FieldSpec& field) {
        return std::string_view(field.key) == "EXTERNAL_TORRENT_BLOCKLIST_URL";
    });
    ASSERT_NE(torrent, fields.end());
    ASSERT_NE(torrent->hint, nullptr);
    EXPECT_NE(std::string_view(torrent->hint).find("\"" + std::string(scanner::kFeedOff) + "\""),
              std::string_view::npos);
}

const UtcOffsetAt kUtc = [](std::chrono::sys_seconds) { return std::chrono::seconds{0}; };

// The dashboard tells what is there: keys in the store, the feed copies and
// their age; nothing is claimed when the store cannot be asked.
TEST(DashboardState, CardsAreComputedFromTheKeysAndTheFeedCache) {
    TemporaryFolder folder;
    const auto cache = storage::feed_cache_folder_in(folder.path());
    testing::FakeKeyStore store;
    const auto now = std::chrono::system_clock::now();
    const Json blacklist = Json::array({"a.example", "b.example"});
    {
        SCOPED_TRACE("no key, no cache");
        const DashboardState state =
            read_dashboard_state(store.access(), blacklist, folder.path(), now);
        EXPECT_EQ(ai_key_card_value(state), "ASSENTE");
        EXPECT_EQ(stored_keys_card_value(state), "0 / 4");
        EXPECT_EQ(state.blacklist_entries, 2u);
        EXPECT_EQ(feed_cache_line(state),
                  "Feed OSINT in cache: nessuna copia (lo scanner li scarica al suo avvio).");
        EXPECT_EQ(last_sync_line(state, kUtc), "Ultima sincronizzazione: mai eseguita");
    }
    {
        SCOPED_TRACE("two keys, two copies three hours old");
        store.entries = {{"GOOGLE_AI_KEY", "k1"}, {"VIRUSTOTAL_API", "k2"}};
        std::filesystem::create_directories(cache);
        const auto written = std::chrono::file_clock::from_sys(now - std::chrono::hours(3));
        for (const char* name : {"phishing_domains.feed", "piracy_1.feed"}) {
            write_bytes(cache / name, "copy");
            std::filesystem::last_write_time(cache / name, written);
        }
        write_bytes(cache / ".piracy_2.feed.123.tmp", "left by a killed program");
        const DashboardState state =
            read_dashboard_state(store.access(), blacklist, folder.path(), now);
        EXPECT_EQ(ai_key_card_value(state), "PRESENTE");
        EXPECT_EQ(stored_keys_card_value(state), "2 / 4");
        EXPECT_EQ(feed_cache_line(state), "Feed OSINT in cache: 2 di 5, la più vecchia di 3 ore.");
    }
    {
        SCOPED_TRACE("the store cannot be asked");
        store.reachable = false;
        const DashboardState state =
            read_dashboard_state(store.access(), blacklist, folder.path(), now);
        EXPECT_EQ(ai_key_card_value(state), "N/D");
        EXPECT_EQ(stored_keys_card_value(state), "N/D");
    }
}

// The last sync's line shows the counts of a whole record only: a damaged,
// oversized or foreign record is unknown, never a count.
TEST(DashboardState, TheLastSyncLineComesFromTheSyncsRecord) {
    using namespace std::chrono;
    using storage::FeedSyncResult;
    const sys_seconds ended = sys_days{year{2025} / 1 / 31} + 14h + 25min + 59s;
    const storage::FeedSyncRecord whole{
        ended,
        {{"malware URL (URLhaus)", FeedSyncResult::downloaded, 12'345},
         {"phishing", FeedSyncResult::cached, 6'800},
         {"pirateria 1", FeedSyncResult::downloaded, 1'000},
         {"pirateria 2", FeedSyncResult::cached, 300},
         {"pirateria 3", FeedSyncResult::not_asked, 0}},
        {12'345, 6'789, 1'234}};
    const auto with_failed = [&](std::initializer_list<std::size_t> feeds) {
        storage::FeedSyncRecord record = whole;
        for (const std::size_t feed : feeds) {
            record.feeds[feed].result = FeedSyncResult::failed;
        }
        return storage::document_text(storage::feed_sync_record_json(record));
    };
    const std::string whole_text = storage::document_text(storage::feed_sync_record_json(whole));
    const std::string counts =
        "12.345 URL malevoli · 6.789 domini phishing · 1.234 domini pirateria";
    struct Case {
        const char* why;
        std::optional<std::string> record;  // nothing: no record at all
        bool copies = false;                // whether the feed cache holds a copy
        std::string line;
    };
    const std::vector<Case> cases{
        {"no record and no copy", std::nullopt, false, "Ultima sincronizzazione: mai eseguita"},
        {"copies but no record", std::nullopt, true,
         "Ultima sincronizzazione: sconosciuta (non registrata)"},
        {"a whole record, in local time", whole_text, true,
         "Ultima sincronizzazione: 31/01/2025 15:25, " + counts},
        {"one feed failed", with_failed({1}), true,
         "Ultima sincronizzazione: 31/01/2025 15:25, " + counts + "; feed non riuscito: phishing"},
        {"two feeds failed", with_failed({0, 3}), true,
         "Ultima sincronizzazione: 31/01/2025 15:25, " + counts +
             "; feed non riusciti: malware URL (URLhaus), pirateria 2"},
        {"damaged", whole_text.substr(0, 40), true,
         "Ultima sincronizzazione: sconosciuta (last_feed_sync.json non è un documento JSON "
         "valido)"},
        {"a count that is no count", std::regex_replace(whole_text, std::regex("12345"), "-12345"),
         true,
         "Ultima sincronizzazione: sconosciuta (last_feed_sync.json non è un registro della "
         "sincronizzazione dei feed)"},
        {"oversized", whole_text + std::string(storage::kMaxFeedSyncRecordBytes, ' '), true,
         "Ultima sincronizzazione: sconosciuta (last_feed_sync.json supera il limite di 1 MiB)"},
    };
    // Central European time, an hour ahead in winter.
    std::vector<sys_seconds> asked;
    const UtcOffsetAt rome = [&](sys_seconds at) {
        asked.push_back(at);
        return seconds{3600};
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        TemporaryFolder folder;
        if (row.record) {
            write_bytes(storage::feed_sync_record_in(folder.path()), *row.record);
        }
        if (row.copies) {
            std::filesystem::create_directories(storage::feed_cache_folder_in(folder.path()));
            write_bytes(storage::feed_cache_folder_in(folder.path()) / "piracy_1.feed", "copy");
        }
        testing::FakeKeyStore store;
        asked.clear();
        const DashboardState state =
            read_dashboard_state(store.access(), Json::array(), folder.path(), system_clock::now());
        EXPECT_EQ(last_sync_line(state, rome), row.line);
        // The offset is the one in force when the sync ended, not now.
        EXPECT_THAT(asked, ::testing::Each(ended));
    }
}

TEST(DashboardState, CountsAreGroupedByThousands) {
    using namespace std::chrono;
    TemporaryFolder folder;
    struct Case {
        storage::FeedSetSizes sets;
        const char* counts;
    };
    const Case cases[] = {
        {{0, 1, 999}, "0 URL malevoli · 1 domini phishing · 999 domini pirateria"},
        {{1'000, 65'536, 1'234'567'890},
         "1.000 URL malevoli · 65.536 domini phishing · 1.234.567.890 domini pirateria"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.counts);
        const sys_seconds ended = sys_days{year{2024} / 12 / 31} + 23h + 30min;
        ASSERT_TRUE(storage::write_feed_sync_record(storage::feed_sync_record_in(folder.path()),
                                                    {ended, {}, row.sets})
                        .written);
        testing::FakeKeyStore store;
        const DashboardState state =
            read_dashboard_state(store.access(), Json::array(), folder.path(), system_clock::now());
        // An hour ahead, the sync ended in the new year.
        EXPECT_EQ(last_sync_line(state, [](sys_seconds) { return seconds{3600}; }),
                  std::string("Ultima sincronizzazione: 01/01/2025 00:30, ") + row.counts);
    }
}

}  // namespace
}  // namespace tavrion::control_panel

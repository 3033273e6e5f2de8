#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "control_panel/dashboard_state.h"
#include "control_panel/enterprise_json_parser.h"
#include "control_panel/panel_pages.h"
#include "control_panel/testing/fake_key_store.h"
#include "scanner/feeds/threat_feeds.h"
#include "scanner/reputation/online_reputation.h"
#include "scanner/scan_settings.h"
#include "storage/data_folder.h"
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
        const DashboardState state = read_dashboard_state(store.access(), blacklist, cache, now);
        EXPECT_EQ(ai_key_card_value(state), "ASSENTE");
        EXPECT_EQ(stored_keys_card_value(state), "0 / 4");
        EXPECT_EQ(state.blacklist_entries, 2u);
        EXPECT_EQ(feed_cache_line(state),
                  "Feed OSINT in cache: nessuna copia (lo scanner li scarica al suo avvio).");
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
        const DashboardState state = read_dashboard_state(store.access(), blacklist, cache, now);
        EXPECT_EQ(ai_key_card_value(state), "PRESENTE");
        EXPECT_EQ(stored_keys_card_value(state), "2 / 4");
        EXPECT_EQ(feed_cache_line(state), "Feed OSINT in cache: 2 di 5, la più vecchia di 3 ore.");
    }
    {
        SCOPED_TRACE("the store cannot be asked");
        store.reachable = false;
        const DashboardState state = read_dashboard_state(store.access(), blacklist, cache, now);
        EXPECT_EQ(ai_key_card_value(state), "N/D");
        EXPECT_EQ(stored_keys_card_value(state), "N/D");
    }
}

}  // namespace
}  // namespace tavrion::control_panel

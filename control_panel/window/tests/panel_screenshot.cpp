// Takes a screenshot of each page of the control panel, as the user reaches it
// by clicking its navigation button, into <output folder>/panel-<page>.png.
// Runs on a real display (scripts/screenshot-panel.sh starts Xvfb); the
// documents are samples in a temporary data folder and the API keys come from
// a stand-in credential store, so no keyring is touched.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "control_panel/window/tavrion_enterprise_panel.h"
#include "storage/data_folder.h"
#include "storage/feed_sync_record.h"
#include "storage/json_document.h"

namespace {

using tavrion::control_panel::KeyStoreAccess;
using tavrion::storage::CredentialChange;
using tavrion::storage::CredentialRead;
using tavrion::storage::CredentialStatus;
using tavrion::storage::Json;

// The scores sit in a nested object and the numbers are JSON integers. No API key belongs here:
// the panel gets those from sample_keys() below.
const char* const kSampleSettings = R"({
    "ABUSEIPDB_API": "https://api.abuseipdb.com/api/v2/check",
    "URLHAUS_API": "https://urlhaus-api.abuse.ch/v1/url/",
    "AI_SCORE_PENALTIES": {"NO_HTTPS": 40, "LONG_URL": 10, "SHORTENER": 15, "MALICIOUS_DB": 60,
                           "DECEPTIVE_LINK": 50},
    "CONTENT_PROXY_BASE": "https://r.jina.ai/",
    "EXTERNAL_TORRENT_BLOCKLIST_URL": "https://blocklist.example.org/torrent.txt",
    "CACHE_DURATION": 3600000,
    "REQUEST_TIMEOUT": 5000,
    "EXTERNAL_TORRENT_BLOCKLIST_TTL": 86400000
})";

// Three plain names and one pattern object, so the screenshot of the blacklist shows both kinds of
// entry.
const char* const kSampleBlacklist =
    R"(["phishing-login.example", "free-movies.example.net", "crypto-doubler.example",
        {"pattern": "casino[0-9]+"}])";

// The members are, in order, the functions that read, write and delete a key. The map is static so
// that the lambdas, which capture nothing, can still use it after this function returns. Writing
// and deleting report success and change nothing.
KeyStoreAccess sample_keys() {
    static const std::map<std::string, std::string, std::less<>> keys{
        {"GOOGLE_SAFE_BROWSE_API", "AIzaSyD-sample-key"},
        {"VIRUSTOTAL_API", "0123456789abcdef"},
    };
    return {
        [](std::string_view key) {
            const auto found = keys.find(key);
            // A key outside the map, such as GOOGLE_AI_KEY, reads as not_found, an empty entry and
            // not a failure of the store.
            return found == keys.end() ? CredentialRead{CredentialStatus::not_found, {}, {}}
                                       : CredentialRead{CredentialStatus::found, found->second, {}};
        },
        [](std::string_view, std::string_view) {
            return CredentialChange{true, {}};
        },
        [](std::string_view) {
            return CredentialChange{true, {}};
        },
    };
}

// Five copies an hour old, and the record of the sync that left them with
// one piracy feed that failed.
void write_sample_feed_state(const std::filesystem::path& folder) {
    using tavrion::storage::FeedSyncResult;
    // One time serves both the copies and the record, so the two agree on the page.
    const auto an_hour_ago = std::chrono::system_clock::now() - std::chrono::hours(1);
    const auto cache = tavrion::storage::feed_cache_folder_in(folder);
    // The folder has to exist first, since an ofstream creates a file but no folder.
    std::filesystem::create_directories(cache);
    for (const char* name :
         {"urlhaus_malware_urls", "phishing_domains", "piracy_1", "piracy_2", "piracy_3"}) {
        const auto copy = cache / (std::string(name) + tavrion::storage::kFeedCopyExtension);
        // The unnamed stream closes at the end of this statement. The time must be set after that,
        // as a later write would move it back to now.
        std::ofstream(copy) << "copy";
        std::filesystem::last_write_time(copy, std::chrono::file_clock::from_sys(an_hour_ago));
    }
    // The record holds whole seconds, hence the floor. Each row is a feed, its result and its
    // count; the last three numbers are the totals for malicious URLs, phishing domains and piracy
    // domains.
    tavrion::storage::write_feed_sync_record(
        tavrion::storage::feed_sync_record_in(folder),
        {std::chrono::floor<std::chrono::seconds>(an_hour_ago),
         {{"malware URL (URLhaus)", FeedSyncResult::downloaded, 12'345},
          {"phishing", FeedSyncResult::downloaded, 6'812},
          {"pirateria 1", FeedSyncResult::cached, 880},
          {"pirateria 2", FeedSyncResult::failed, 412},
          {"pirateria 3", FeedSyncResult::downloaded, 190}},
         {12'345, 6'789, 1'234}});
}

}  // namespace

int main(int argc, char** argv) {
    // Qt removes the options it knows from argc and argv here, so the count is checked afterwards.
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: panel_screenshot <output folder>\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    // Declared before the window and the panel, so the folder is deleted after both are gone.
    QTemporaryDir data;
    const auto paths = tavrion::storage::data_paths_in(data.path().toStdString());
    tavrion::storage::write_document(paths.settings_file, Json::parse(kSampleSettings));
    tavrion::storage::write_document(paths.blacklist_file, Json::parse(kSampleBlacklist));
    write_sample_feed_state(paths.folder);

    QMainWindow root;
    tavrion::control_panel::PanelOptions options{paths, data.path().toStdString(), sample_keys()};
    tavrion::control_panel::TavrionEnterprisePanel panel(root, std::move(options));
    root.show();
    // grabWindow() below copies pixels from the display, so the window has to be on it first.
    if (!QTest::qWaitForWindowExposed(&root)) {
        std::cerr << "the window never appeared on the display\n";
        return 1;
    }
    for (const tavrion::control_panel::PageSpec& entry : tavrion::control_panel::panel_pages()) {
        const std::string page = entry.name;
        auto* button =
            root.findChild<QPushButton*>(QStringLiteral("nav_") + QString::fromStdString(page));
        QTest::mouseClick(button, Qt::LeftButton);
        // Runs the event loop for 300 ms, which lets the newly chosen page be laid out and painted
        // before the grab.
        QTest::qWait(300);
        const QPixmap shot = root.screen()->grabWindow(root.winId());
        const auto file = output / ("panel-" + page + ".png");
        // The .png suffix selects the format. Nothing here creates the output folder, so a missing
        // one ends the run with status 1.
        if (!shot.save(QString::fromStdString(file.string()))) {
            std::cerr << "could not write " << file << "\n";
            return 1;
        }
        std::cout << file.string() << "\n";
    }
    return 0;
}

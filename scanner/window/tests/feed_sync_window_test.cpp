/*
 * Runs the scanner window's start-up feed sync against HTTP servers inside the test process.
 * HeldFeeds accepts the downloads but keeps them waiting until release, so a test can use the
 * window in the middle of a sync and let it end when it chooses. The first test records the scan
 * it starts; the second runs a real one against a local site listed in a cache file written
 * beforehand. Both follow the sync through the lines of the log pane, waiting with
 * process_events_until because they arrive while events are processed.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "net/testing/test_http_server.h"
#include "scanner/feeds/feed_cache.h"
#include "scanner/window/tavrion_scanner_app.h"
#include "scanner/window/tests/window_test_support.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

// The window's start-up sync, against feeds served in-process.
namespace tavrion::scanner::window {
namespace {

using net::testing::TestHttpServer;
using storage::testing::TemporaryFolder;
using test_support::process_events_until;

constexpr const char* kStartLine =
    "> [OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...\n";
// The counts follow from the feeds served below: each path answers with one entry, so the malware
// and phishing feeds give 1 each and the three piracy feeds give 3.
constexpr const char* kCompletionLine =
    "> [OSINT] Deep Sync completato. 1 malware, 1 phishing, 3 nodi pirata/torrent.\n";

// Feeds that answer every request only once the test lets them go, so that
// the sync is still downloading while the user works.
class HeldFeeds {
  public:
    HeldFeeds() {
        server_.routes().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                // The handler waits in steps of 20 ms and looks at the flag each time. A false
                // from pause ends the wait without an answer, so a request still held cannot keep
                // its thread here.
                while (!is_released()) {
                    if (!server_.pause(std::chrono::milliseconds(20))) {
                        return;
                    }
                }
                // The request path is part of the entry, which keeps the three piracy entries
                // distinct: /first gives "entry/first.test", /second "entry/second.test".
                response.set_content("0.0.0.0 entry" + request.path + ".test\n", "text/plain");
            });
        server_.start();
    }

    // Every feed served here, feed 1 as a plain list under a test key.
    void serve_to(ScannerAppOptions& options) const {
        // Must run before the options are moved into the app. The one-minute timeouts leave room
        // for the time the test holds the answers back.
        options.feeds.malware_urls = {server_.url("/malware"), FeedFormat::listed_lines,
                                      std::chrono::minutes(1)};
        options.feeds.phishing_domains.location = server_.url("/phishing");
        options.feeds.phishing_domains.timeout = std::chrono::minutes(1);
        options.feeds.first_piracy.location = server_.url("/first");
        options.feeds.second_piracy.location = server_.url("/second");
        options.feeds.third_piracy.location = server_.url("/third");
        options.urlhaus_auth_key = [] { return std::string("test-key"); };
    }

    void release() {
        const std::lock_guard guard(lock_);
        released_ = true;
    }

  private:
    // The flag is set on the test's thread and read by the server's handlers, so both sides take
    // the lock.
    bool is_released() {
        const std::lock_guard guard(lock_);
        return released_;
    }

    TestHttpServer server_;
    std::mutex lock_;
    bool released_ = false;
};

TEST(ScannerWindowFeedSync, LogsTheSyncWhileTheUserScans) {
    HeldFeeds feeds;
    TemporaryFolder data;
    ScannerAppOptions options;
    feeds.serve_to(options);
    std::vector<std::string> scanned;
    // The runner records the address and returns without ending the scan, which is why
    // scan_running is still true after the click.
    options.run_scan = [&scanned](const std::string& url, const ScanSink&, const StopFlag&) {
        scanned.push_back(url);
    };
    options.present_message = [](QWidget*, const window_support::Message&) {};
    TavrionScannerApp app(storage::data_paths_in(data.path()), std::move(options));
    auto& log = *app.window().findChild<QPlainTextEdit*>(QStringLiteral("log_text"));
    const auto log_shows = [&log](const char* line) {
        return log.toPlainText().contains(QString::fromUtf8(line));
    };

    ASSERT_TRUE(process_events_until([&] { return log_shows(kStartLine); }));
    app.window()
        .findChild<QLineEdit*>(QStringLiteral("url_entry"))
        ->setText(QStringLiteral("example.com"));
    QTest::mouseClick(app.window().findChild<QPushButton*>(QStringLiteral("scan_btn")),
                      Qt::LeftButton);
    EXPECT_EQ(scanned, std::vector<std::string>{"example.com"});
    EXPECT_TRUE(app.scan_running());

    feeds.release();
    EXPECT_TRUE(process_events_until([&] { return log_shows(kCompletionLine); }));
}

// Sets an environment variable for the life of one test.
class ScopedEnvironment {
  public:
    // The old value is copied into old_, because the pointer from getenv may no longer hold once
    // setenv has run. The name is kept as a bare pointer and must outlive the object; a string
    // literal does.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    // An unset variable is not the same as an empty one, so without an old value the variable is
    // removed again.
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The copies of the last run make the window ready at once: a scan started
// while every download is still held finds the cached malware URL.
TEST(ScannerWindowFeedSync, AScanFindsACachedEntryBeforeAnyDownloadEnds) {
    // The scan asks the credential store for the Safe Browsing key; without a
    // session bus it answers at once that it cannot be reached, which this
    // test does not care about.
    const ScopedEnvironment no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    TestHttpServer target;
    target.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>Privacy Policy</body></html>", "text/html");
    });
    target.start();
    // The address of the local site is also the one entry of the cached list, so scanning it must
    // give a blacklist hit.
    const std::string listed = target.url("/");

    HeldFeeds feeds;
    TemporaryFolder data;
    ScannerAppOptions options;
    feeds.serve_to(options);
    // The cache is written under the same data folder the app is given below, and before the app
    // is built, since the window reads it at start.
    const FeedCache cache(feed_cache_folder_in(data.path()));
    // Fresh, so that it is not asked for again.
    const auto fetched_at = FeedClock::now() - std::chrono::minutes(10);
    ASSERT_EQ(cache.write("urlhaus_malware_urls",
                          {options.feeds.malware_urls.location, {}, fetched_at, listed + "\n"}),
              "");
    options.present_message = [](QWidget*, const window_support::Message&) {};
    // run_scan is left unset here, unlike in the test above, so the window runs its own scan
    // against the local site.
    TavrionScannerApp app(storage::data_paths_in(data.path()), std::move(options));
    auto& log = *app.window().findChild<QPlainTextEdit*>(QStringLiteral("log_text"));
    const auto log_shows = [&log](const char* line) {
        return log.toPlainText().contains(QString::fromUtf8(line));
    };

    EXPECT_TRUE(process_events_until([&] {
        return log_shows("> [OSINT] Cache malware URL (URLhaus): 1 voce, dati di 10 minuti fa.\n");
    }));
    app.window()
        .findChild<QLineEdit*>(QStringLiteral("url_entry"))
        ->setText(QString::fromStdString(listed));
    QTest::mouseClick(app.window().findChild<QPushButton*>(QStringLiteral("scan_btn")),
                      Qt::LeftButton);
    EXPECT_TRUE(process_events_until([&] { return !app.scan_running(); }));
    EXPECT_TRUE(
        log_shows("> [CRITICAL] L'infrastruttura è referenziata nelle BLACKLIST GLOBALI "
                  "Live (URLHaus/PhishTank). Minaccia Attiva.\n"));
    // The downloads are still held at this point, which proves that the hit above came from the
    // cached copy.
    EXPECT_FALSE(log_shows("Deep Sync completato"));

    feeds.release();
    EXPECT_TRUE(process_events_until([&] {
        return log_shows(
            "> [OSINT] Deep Sync completato. 1 malware, 1 phishing, 3 nodi "
            "pirata/torrent.\n");
    }));
}

}  // namespace
}  // namespace tavrion::scanner::window

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "net/testing/test_http_server.h"
#include "scanner/app/tavrion_scanner_app.h"
#include "scanner/app/tests/window_test_support.h"
#include "storage/data_folder.h"
#include "storage/tests/temporary_folder.h"

// The window's start-up sync, against feeds served in-process.
namespace tavrion::scanner::app {
namespace {

using net::testing::TestHttpServer;
using storage::testing::TemporaryFolder;
using test_support::process_events_until;

constexpr const char* kStartLine =
    "> [OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...\n";
constexpr const char* kCompletionLine =
    "> [OSINT] Deep Sync completato. 1 malware, 1 phishing, 3 nodi pirata/torrent.\n";

TEST(ScannerWindowFeedSync, LogsTheSyncWhileTheUserScans) {
    // The malware feed is held until the test lets it go, so that the sync
    // is still running when the user starts a scan.
    TestHttpServer feeds;
    std::mutex lock;
    bool released = false;
    feeds.routes().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/malware") {
            while (true) {
                {
                    const std::lock_guard guard(lock);
                    if (released) {
                        break;
                    }
                }
                if (!feeds.pause(std::chrono::milliseconds(20))) {
                    return;
                }
            }
        }
        response.set_content("0.0.0.0 entry" + request.path + ".test\n", "text/plain");
    });
    feeds.start();

    TemporaryFolder data;
    ScannerAppOptions options;
    options.feeds.malware_urls.location = feeds.url("/malware");
    options.feeds.malware_urls.timeout = std::chrono::minutes(1);
    options.feeds.phishing_domains.location = feeds.url("/phishing");
    options.feeds.first_piracy.location = feeds.url("/first");
    options.feeds.second_piracy.location = feeds.url("/second");
    options.feeds.third_piracy.location = feeds.url("/third");
    options.urlhaus_auth_key = [] { return std::string(); };
    std::vector<std::string> scanned;
    options.run_scan = [&scanned](const std::string& url, const ScanSink&) {
        scanned.push_back(url);
    };
    options.present_message = [](QWidget&, const desktop::Message&) {};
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

    {
        const std::lock_guard guard(lock);
        released = true;
    }
    EXPECT_TRUE(process_events_until([&] { return log_shows(kCompletionLine); }));
}

}  // namespace
}  // namespace tavrion::scanner::app

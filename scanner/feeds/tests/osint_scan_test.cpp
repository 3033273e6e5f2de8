/*
 * Runs whole scans against a database that was filled by a real feed sync over local HTTP. The
 * fixture serves the feed bodies, and can hold one download open so that a scan runs in the middle
 * of a sync. Each test serves its feeds, builds the database, syncs it, and then scans a second
 * local server that plays the target site. The results are read from the recorded log, findings,
 * score and report.
 */
#include <condition_variable>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/test_http_server.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/scan_pipeline.h"
#include "scanner/testing/recording_log.h"
#include "scanner/testing/recording_scan.h"

// Scans against sets that the feed sync filled, including while it runs.
namespace tavrion::scanner {
namespace {

using net::testing::closed_port;
using net::testing::TestHttpServer;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The two pages differ in what the legal check can find: this one has a title and a privacy link,
// the bare page neither.
constexpr const char* kLegalPage =
    "<html><head><title>Archivio</title></head><body><a href=\"/privacy\">Privacy Policy</a>"
    "</body></html>";
constexpr const char* kBarePage = "<html><body>Download veloce</body></html>";

// The expected lines are compared character by character with the scanner's output, so a change of
// wording there has to be made here too.
constexpr const char* kListedLine =
    "[INFO] Dominio mappato dalla OSINT Torrent Blocklist. In attesa di validazione Deep Scan "
    "per escludere Falsi Positivi sui portali legali (Archivi Pubblici, CDN).";
constexpr const char* kConfirmedLine =
    "[CRITICAL] Il dominio era in Blacklist Torrent e ha fallito l'ispezione Deep "
    "Content/Security. Verdetto Confermato. (Penalità: -MAX)";
constexpr const char* kOverridePrefix =
    "[HEURISTIC] OVERRIDE: Il target è presente in OSINT Piracy. Tuttavia l'AI ha rilevato un "
    "ecosistema legale strutturato (Es: Internet Archive, Github) senza payload malevoli o "
    "tracce Warez. Falso Positivo mitigato con successo.";
constexpr const char* kPiracyAlarm = "**ALLARME PIRATERIA / TORRENT**";

const Finding kPiracyFinding{"Piracy/Torrent Blocklist", "-MAX"};

// Plain-HTTP feeds, a target site, and a scan environment whose TLS test and
// deep checks meet a closed port and whose pauses return at once.
class SyncedScan : public ::testing::Test {
  protected:
    // One handler answers every path. The routes are set before the server starts, and the options
    // point each feed at its own path.
    SyncedScan() {
        feeds_.routes().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                // A unique_lock, not a lock_guard, because the waiting loop below has to give the
                // lock up and take it again.
                std::unique_lock guard(lock_);
                if (request.path == hold_path_) {
                    held_ = true;
                    changed_.notify_all();
                    while (!released_) {
                        // The lock is open during the pause; otherwise the test could never set
                        // released_, and the loop would not end. When pause returns false, the
                        // handler leaves without a reply.
                        guard.unlock();
                        if (!feeds_.pause(std::chrono::milliseconds(20))) {
                            return;
                        }
                        guard.lock();
                    }
                }
                const auto reply = bodies_.find(request.path);
                // A path nobody served answers 200 with an empty body, so its feed succeeds with
                // no entries instead of failing.
                response.set_content(reply == bodies_.end() ? "" : reply->second, "text/plain");
            });
        feeds_.start();
        options_.feeds.malware_urls = {feeds_.url("/malware"), FeedFormat::listed_lines,
                                       std::chrono::seconds(10)};
        // Without a key the sync would skip the malware feed.
        options_.urlhaus_auth_key = [] { return std::string("test-key"); };
        options_.feeds.phishing_domains.location = feeds_.url("/phishing");
        options_.feeds.first_piracy.location = feeds_.url("/first");
        options_.feeds.second_piracy.location = feeds_.url("/second");
        options_.feeds.third_piracy.location = feeds_.url("/third");
    }

    // May be called between syncs: the lock keeps a handler thread from reading the map while it
    // changes.
    void serve(const std::string& path, std::string body) {
        const std::lock_guard guard(lock_);
        bodies_[path] = std::move(body);
    }

    // Starts the target after its route is set; the page is moved into the handler and so lives as
    // long as the route.
    static void serve_page(TestHttpServer& target, std::string page) {
        target.routes().Get(
            ".*", [page = std::move(page)](const httplib::Request&, httplib::Response& response) {
                response.set_content(page, "text/html");
            });
        target.start();
    }

    // Both TLS ports and the only deep-check port are the closed one, so these checks fail quickly
    // on the local machine instead of reaching a real service.
    ScanEnvironment environment_for(const OSINTIntelligenceDB& db) const {
        return {
            .configuration = configuration_,
            .osint_db = db,
            .http = {},
            .tls = {},
            .tls_port = nowhere_,
            .deep = {.target_ports = {nowhere_}, .tls_port = nowhere_, .tls = {}, .http = {}},
            .pause = [](std::chrono::milliseconds) {},
        };
    }

    TestHttpServer feeds_;
    OsintFeedOptions options_;
    const unsigned short nowhere_ = closed_port();
    const ScanConfiguration configuration_{Json::object(), Json::array()};

    // Guards the bodies and the two flags, which the server's threads and the test thread share.
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::string, std::string> bodies_;
    // Left empty, it holds no request, since a request path begins with "/".
    std::string hold_path_;
    bool held_ = false;
    bool released_ = false;
};

// The sync runs on its own thread and stops inside the first piracy download, while the test
// thread scans. Feeds are added one by one, so the phishing domain must already count when the
// piracy entry does not.
TEST_F(SyncedScan, ScanDuringTheSyncSeesTheFeedsAddedSoFar) {
    TestHttpServer target;
    serve_page(target, kLegalPage);
    serve("/malware", "http://malware.test/a.exe\n");
    // The list names the host; the scanned URL adds its port.
    serve("/phishing", "127.0.0.1\n");
    serve("/first", "0.0.0.0 held.example\n");
    hold_path_ = "/first";
    // The held download must outlast the scan, however slow the machine.
    options_.feeds.first_piracy.timeout = std::chrono::minutes(1);
    // Built only after the time-out was changed, because the options are handed over here.
    OSINTIntelligenceDB db(storage::Json::object(), options_);

    testing::RecordingLog sync_log;
    std::thread sync([&] { db.sync_databases(sync_log.sink()); });
    bool held = false;
    {
        std::unique_lock guard(lock_);
        // Waiting gives up the lock, so the handler can set held_. The result is false if no
        // request arrived within the minute.
        held = changed_.wait_for(guard, std::chrono::minutes(1), [this] { return held_; });
    }
    // A plain if, not an ASSERT: leaving the test here would destroy a thread that is still
    // joinable, which ends the whole program.
    if (held) {
        // The first piracy feed is on its way: the phishing domains are in,
        // its own entries are not, and the store is not ready.
        EXPECT_FALSE(db.is_ready);
        EXPECT_FALSE(db.is_piracy_listed("held.example"));
        testing::RecordingScan record;
        run_heuristics(target.url("/"), environment_for(db), record.sink());
        EXPECT_THAT(record.statuses, Contains("Attendere inizializzazione ML ed OSINT Engine..."));
        EXPECT_THAT(record.findings, Contains(Finding{"OSINT Threat Intel", "-MAX"}));
        EXPECT_EQ(record.score, 0);
    }
    {
        const std::lock_guard guard(lock_);
        // No notification is needed, since the handler looks at the flag again every 20 ms.
        released_ = true;
    }
    sync.join();
    // Checked only after the join, when the thread is finished and sync_log can be read without a
    // lock.
    ASSERT_TRUE(held);
    EXPECT_TRUE(db.is_ready);
    EXPECT_TRUE(db.is_piracy_listed("held.example"));
    EXPECT_EQ(sync_log.lines.back(),
              "[OSINT] Deep Sync completato. 1 malware, 1 phishing, 1 nodi pirata/torrent.");
}

// The same listing is scanned twice with a different page each time, so the page alone decides
// between confirmation and override.
TEST_F(SyncedScan, PiracyListingFromTheFeedsIsConfirmedOrCleared) {
    struct Case {
        const char* why;
        const char* page;
        bool confirmed;
    };
    const std::vector<Case> cases{
        {"a page without legal notices confirms the listing", kBarePage, true},
        {"a legal site is a false positive", kLegalPage, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        // Each row has a target and a database of its own, so nothing from the first scan reaches
        // the second.
        TestHttpServer target;
        serve_page(target, row.page);
        // A hosts line in capitals for the bare host: the scanned subdomain is
        // listed through the "." rule, the port of its URL aside.
        serve("/malware", "http://malware.test/a.exe\n");
        serve("/first", "0.0.0.0 LOCALHOST\n");
        OSINTIntelligenceDB db(storage::Json::object(), options_);
        db.sync_databases([](const std::string&) {});
        ASSERT_TRUE(db.is_ready);

        testing::RecordingScan record;
        run_heuristics(target.url("/", "tracker.localhost"), environment_for(db), record.sink());

        // The listing is logged in both cases, before the deep check decides about it.
        EXPECT_THAT(record.logs, Contains(kListedLine));
        if (row.confirmed) {
            EXPECT_EQ(record.logs.back(), kConfirmedLine);
            EXPECT_EQ(record.findings.back(), kPiracyFinding);
            EXPECT_EQ(record.score, 0);
            EXPECT_THAT(record.report, HasSubstr(kPiracyAlarm));
        } else {
            // The verdict must be the last log line, and the override must leave neither the
            // finding, nor the alarm, nor a score of 0.
            EXPECT_EQ(record.logs.back(), kOverridePrefix);
            EXPECT_THAT(record.findings, Not(Contains(kPiracyFinding)));
            EXPECT_GT(record.score, 0);
            EXPECT_THAT(record.report, Not(HasSubstr(kPiracyAlarm)));
        }
    }
}

}  // namespace
}  // namespace tavrion::scanner

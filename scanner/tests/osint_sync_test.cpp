#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "scanner/osint_intelligence_db.h"
#include "scanner/tests/recording_log.h"
#include "scanner/tests/test_zip.h"

namespace tavrion::scanner {
namespace {

using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestConnection;
using net::testing::TestHttpServer;
using net::testing::TestTcpServer;
using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr const char* kStartLine =
    "[OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...";
constexpr const char* kFailurePrefix = "[OSINT] Fallimento parziale sync DB: ";
constexpr const char* kPhishingFallback = "[OSINT] Phishing Feed non raggiungibile, uso fallback.";

constexpr const char* kMalwarePath = "/downloads/text_recent/";
constexpr const char* kKeyedPath = "/v2/files/exports/{auth-key}/recent.csv";
constexpr const char* kPhishingPath = "/latest/phishing-domains-ACTIVE.txt";
constexpr const char* kFirstPiracyPath = "/lists/torrent.txt";
constexpr const char* kSecondPiracyPath = "/lists/second.hosts";
constexpr const char* kThirdPiracyPath = "/lists/third";

std::string piracy_failure(const std::string& name) {
    return "[OSINT] Timeout feed pirateria secondario: " + name;
}

std::string completion(int urls, int phishing, int piracy) {
    return "[OSINT] Deep Sync completato. " + std::to_string(urls) + " malware, " +
           std::to_string(phishing) + " phishing, " + std::to_string(piracy) +
           " nodi pirata/torrent.";
}

unsigned short closed_port() {
    TestHttpServer server;
    server.start();
    return server.port();
}

// The five feeds served over HTTPS by one in-process server, trusted through
// a test authority. Paths without a reply answer 404.
class FeedSync : public ::testing::Test {
  protected:
    FeedSync()
        : authority_(folder_.path(), "ca", {{"CN", "Feed Test CA"}}),
          server_(authority_.issue("feeds", {})) {
        server_.routes().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                const std::lock_guard guard(lock_);
                requested_.push_back(request.path);
                user_agents_.push_back(request.get_header_value("User-Agent"));
                const auto reply = replies_.find(request.path);
                if (reply == replies_.end()) {
                    response.status = 404;
                    return;
                }
                response.status = reply->second.status;
                // Not a text type, so the server sends the body as
                // it is: compressing the 64 MiB feed first took
                // longer than the sync's wait on a loaded machine.
                response.set_content(reply->second.body, "application/octet-stream");
            });
        server_.start();
        options_.http.ca_bundle = authority_.certificate_file();
        options_.feeds.malware_urls.location = server_.url(kMalwarePath);
        options_.feeds.keyed_malware_urls.location = server_.url(kKeyedPath);
        options_.feeds.phishing_domains.location = server_.url(kPhishingPath);
        options_.feeds.first_piracy.location = server_.url(kFirstPiracyPath);
        options_.feeds.second_piracy.location = server_.url(kSecondPiracyPath);
        options_.feeds.third_piracy.location = server_.url(kThirdPiracyPath);
    }

    void serve(const std::string& path, std::string body, int status = 200) {
        const std::lock_guard guard(lock_);
        replies_[path] = {status, std::move(body)};
    }

    // Every feed good, with one entry each.
    void serve_all() {
        serve(kMalwarePath, "http://malware.test/a.exe\n");
        serve(kPhishingPath, "phish.test\n");
        serve(kFirstPiracyPath, "0.0.0.0 first.test\n");
        serve(kSecondPiracyPath, "0.0.0.0 second.test\n");
        serve(kThirdPiracyPath, "third.test\n");
    }

    std::vector<std::string> sync(const storage::Json& settings = storage::Json::object()) {
        db_ = std::make_unique<OSINTIntelligenceDB>(settings, options_);
        testing::RecordingLog log;
        db_->sync_databases(log.sink());
        return log.lines;
    }

    std::vector<std::string> requested() {
        const std::lock_guard guard(lock_);
        return requested_;
    }

    std::vector<std::string> user_agents() {
        const std::lock_guard guard(lock_);
        return user_agents_;
    }

    struct Reply {
        int status = 200;
        std::string body;
    };

    TemporaryFolder folder_;
    TestCertificateAuthority authority_;
    TestHttpServer server_;
    OsintFeedOptions options_;
    std::unique_ptr<OSINTIntelligenceDB> db_;
    std::mutex lock_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requested_;
    std::vector<std::string> user_agents_;
};

TEST_F(FeedSync, AllFiveFeedsFillTheSetsWithDistinctEntries) {
    serve(kMalwarePath,
          "# URLhaus recent URLs\n"
          "http://a.test/1\r\n"
          "http://a.test/1\r\n"
          "  http://a.test/2  \r\n"
          "\r\n"
          "HTTP://A.test/1\r\n");
    serve(kPhishingPath, "phish.test\nPhish.Test\nphish.test\n");
    serve(kFirstPiracyPath, "# torrents\n0.0.0.0 Tracker.Example\n0.0.0.0 shared.example\n");
    serve(kSecondPiracyPath, "127.0.0.1 shared.example\n127.0.0.1 pirate.example\n");
    serve(kThirdPiracyPath, "Shared.Example\nwarez.example");

    EXPECT_THAT(sync(), ElementsAre(kStartLine, completion(3, 2, 4)));
    EXPECT_TRUE(db_->is_ready);
    EXPECT_THAT(requested(), ElementsAre(kMalwarePath, kPhishingPath, kFirstPiracyPath,
                                         kSecondPiracyPath, kThirdPiracyPath));
    EXPECT_THAT(user_agents(), Each(std::string("Mozilla/5.0")));

    EXPECT_TRUE(db_->is_malicious_url("http://a.test/2"));
    EXPECT_TRUE(db_->is_malicious_url("HTTP://A.test/1"));
    EXPECT_FALSE(db_->is_malicious_url("http://A.test/1"));
    EXPECT_TRUE(db_->is_malicious_domain("Phish.Test"));
    EXPECT_FALSE(db_->is_malicious_domain("PHISH.TEST"));
    EXPECT_TRUE(db_->is_piracy_listed("www.tracker.example"));
    EXPECT_TRUE(db_->is_piracy_listed("warez.example"));
    EXPECT_FALSE(db_->is_piracy_listed("Tracker.Example"));  // entries are lower case
}

TEST_F(FeedSync, MalwareFeedFailureEndsTheSyncWithItsError) {
    serve_all();
    struct Case {
        const char* why;
        std::function<void()> arrange;
        std::string error;  // empty: the HTTP client's own words, whatever they are
    };
    const std::vector<Case> cases{
        {"not found", [&] { serve(kMalwarePath, "", 404); }, "HTTP 404 Not Found"},
        {"gone, as URLhaus answers without a key", [&] { serve(kMalwarePath, "", 410); },
         "HTTP 410 Gone"},
        {"bytes that are not UTF-8", [&] { serve(kMalwarePath, "http://a.test/\xff\n"); },
         "the feed is not valid UTF-8 text"},
        {"refused connection",
         [&] {
             options_.feeds.malware_urls.location =
                 "https://127.0.0.1:" + std::to_string(closed_port()) + "/feed.txt";
         },
         ""},
        {"an untrusted certificate", [&] { options_.http.ca_bundle.reset(); }, ""},
        {"an empty location", [&] { options_.feeds.malware_urls.location.clear(); }, ""},
        {"larger than the limit",
         [&] { serve(kMalwarePath, std::string(kFeedSizeLimit + 1, 'a')); },
         "the feed is larger than 64 MiB"},
    };
    const OsintFeedOptions original = options_;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        options_ = original;
        serve(kMalwarePath, "http://malware.test/a.exe\n");
        {
            const std::lock_guard guard(lock_);
            requested_.clear();
        }
        row.arrange();

        const std::vector<std::string> lines = sync();
        ASSERT_THAT(lines, SizeIs(2));
        EXPECT_EQ(lines[0], kStartLine);
        if (row.error.empty()) {
            EXPECT_THAT(lines[1], StartsWith(kFailurePrefix));
            EXPECT_GT(lines[1].size(), std::string(kFailurePrefix).size());
        } else {
            EXPECT_EQ(lines[1], kFailurePrefix + row.error);
        }
        EXPECT_FALSE(db_->is_ready);
        const OSINTIntelligenceDB::Sizes sizes = db_->sizes();
        EXPECT_EQ(sizes.malicious_urls + sizes.malicious_domains + sizes.piracy_domains, 0U);
        // The feeds after the first are never fetched.
        EXPECT_THAT(requested(), Each(std::string(kMalwarePath)));
    }
}

TEST_F(FeedSync, PhishingFeedFailureFallsBackAndGoesOn) {
    serve_all();
    for (const int status : {503, 200}) {
        SCOPED_TRACE(status);
        serve(kPhishingPath, status == 200 ? "bad\xc0\xafutf8.test\n" : "", status);
        EXPECT_THAT(sync(), ElementsAre(kStartLine, kPhishingFallback, completion(1, 0, 3)));
        EXPECT_TRUE(db_->is_ready);
    }
}

TEST_F(FeedSync, PiracyFeedFailuresNameTheFeedAndGoOn) {
    serve_all();
    serve(kSecondPiracyPath, "", 500);
    EXPECT_THAT(sync(),
                ElementsAre(kStartLine, piracy_failure("second.hosts"), completion(1, 1, 2)));
    EXPECT_TRUE(db_->is_ready);
    EXPECT_TRUE(db_->is_piracy_listed("third.test"));

    serve(kFirstPiracyPath, "", 404);
    serve(kThirdPiracyPath, "\xff");
    EXPECT_THAT(sync(), ElementsAre(kStartLine, piracy_failure("torrent.txt"),
                                    piracy_failure("second.hosts"), piracy_failure("third"),
                                    completion(1, 1, 0)));
    EXPECT_TRUE(db_->is_ready);
}

TEST_F(FeedSync, TorrentBlocklistSettingChoosesTheFirstPiracyFeed) {
    serve_all();
    serve("/custom/blocklist.txt", "0.0.0.0 custom.test\n");
    const std::string custom = server_.url("/custom/blocklist.txt");
    struct Case {
        const char* why;
        storage::Json settings;
        std::vector<std::string> lines;
        const char* first_piracy_request;  // nothing when the feed fails before any request
    };
    const std::vector<Case> cases{
        {"absent: the built-in feed",
         storage::Json::object(),
         {kStartLine, completion(1, 1, 3)},
         kFirstPiracyPath},
        {"not a text: the built-in feed",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", 42}},
         {kStartLine, completion(1, 1, 3)},
         kFirstPiracyPath},
        {"an object: the built-in feed",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", {{"url", custom}}}},
         {kStartLine, completion(1, 1, 3)},
         kFirstPiracyPath},
        {"a text: used as it is",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", custom}},
         {kStartLine, completion(1, 1, 3)},
         "/custom/blocklist.txt"},
        {"empty: fails at once with an empty name",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", ""}},
         {kStartLine, piracy_failure(""), completion(1, 1, 2)},
         nullptr},
        {"ending with a slash: an empty name",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", server_.url("/missing/")}},
         {kStartLine, piracy_failure(""), completion(1, 1, 2)},
         "/missing/"},
        {"malformed, without a slash: the whole location",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", "not a location"}},
         {kStartLine, piracy_failure("not a location"), completion(1, 1, 2)},
         nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        {
            const std::lock_guard guard(lock_);
            requested_.clear();
        }
        EXPECT_EQ(sync(row.settings), row.lines);
        std::vector<std::string> expected_requests{kMalwarePath, kPhishingPath};
        if (row.first_piracy_request != nullptr) {
            expected_requests.emplace_back(row.first_piracy_request);
        }
        expected_requests.insert(expected_requests.end(), {kSecondPiracyPath, kThirdPiracyPath});
        EXPECT_EQ(requested(), expected_requests);
    }
}

TEST_F(FeedSync, WithAnAuthKeyTheMalwareFeedIsTheKeyedCsvExport) {
    serve_all();
    const std::string csv =
        "################################################################\n"
        "# abuse.ch URLhaus Database Dump (CSV - recent URLs only)        #\n"
        "################################################################\n"
        "#\n"
        "# id,dateadded,url,url_status,last_online,threat,tags,urlhaus_link,reporter\n"
        "\"1\",\"2026-12-20 10:00:00\",\"http://192.0.2.7/bins/x.mips\",\"online\",\"\","
        "\"malware_download\",\"elf\",\"https://urlhaus.abuse.ch/url/1/\",\"anonymous\"\n"
        "\"2\",\"2026-12-20 10:05:00\",\"https://evil.test/payload.exe\",\"online\",\"\","
        "\"malware_download\",\"exe\",\"https://urlhaus.abuse.ch/url/2/\",\"anonymous\"\n";
    const std::string keyed_path = "/v2/files/exports/0123abcdKEY/recent.csv";
    options_.urlhaus_auth_key = [] { return " 0123abcdKEY\n"; };
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        serve(keyed_path, zipped ? testing::zip_of({{"recent.csv", csv}}) : csv);
        {
            const std::lock_guard guard(lock_);
            requested_.clear();
        }
        EXPECT_THAT(sync(), ElementsAre(kStartLine, completion(2, 1, 3)));
        EXPECT_TRUE(db_->is_malicious_url("http://192.0.2.7/bins/x.mips"));
        EXPECT_TRUE(db_->is_malicious_url("https://evil.test/payload.exe"));
        EXPECT_EQ(requested().front(), keyed_path);
    }

    // A blank key is no key.
    options_.urlhaus_auth_key = [] { return "  "; };
    sync();
    EXPECT_EQ(requested().back(), kThirdPiracyPath);
    EXPECT_THAT(requested(), ::testing::Contains(kMalwarePath));
}

TEST(FeedSyncSecrets, TheAuthKeyNeverReachesTheLog) {
    // A server that quotes the request back in its status line, key and all.
    TestTcpServer echo([](TestConnection& connection) {
        const std::string request = connection.receive_until("\r\n\r\n", std::chrono::seconds(30));
        const std::string target = request.substr(0, request.find("\r\n"));
        connection.send("HTTP/1.1 403 Forbidden for " + target +
                        " (key s3cr/et, encoded s3cr%2fet)\r\nContent-Length: 0\r\n"
                        "Connection: close\r\n\r\n");
    });
    OsintFeedOptions options;
    options.feeds.keyed_malware_urls.location =
        "http://127.0.0.1:" + std::to_string(echo.port()) + kKeyedPath;
    options.urlhaus_auth_key = [] { return "s3cr/et"; };
    OSINTIntelligenceDB db(storage::Json::object(), options);
    testing::RecordingLog log;
    db.sync_databases(log.sink());

    ASSERT_THAT(log.lines, SizeIs(2));
    EXPECT_EQ(log.lines[1],
              std::string(kFailurePrefix) +
                  "HTTP 403 Forbidden for GET /v2/files/exports/***/recent.csv HTTP/1.1 (key ***, "
                  "encoded ***)");
    EXPECT_THAT(log.lines, Each(Not(HasSubstr("s3cr"))));
}

// Closing the scanner raises the abort flag: a download in progress ends at
// once instead of waiting out its time-outs.
TEST(FeedSyncAbort, TheAbortFlagEndsADownloadInProgress) {
    TestTcpServer silent(net::testing::stay_silent());
    std::atomic<bool> abort{false};
    OsintFeedOptions options;
    options.http.abort = &abort;
    options.feeds.malware_urls.location = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    options.feeds.malware_urls.timeout = std::chrono::minutes(10);
    OSINTIntelligenceDB db(storage::Json::object(), options);
    testing::RecordingLog log;
    std::thread sync([&] { db.sync_databases(log.sink()); });
    while (silent.connection_count() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    abort = true;
    sync.join();

    ASSERT_THAT(log.lines, SizeIs(2));
    EXPECT_THAT(log.lines[1], AllOf(StartsWith(kFailurePrefix), HasSubstr("cancelled")));
    EXPECT_FALSE(db.is_ready);
}

TEST(ThreatFeeds, PutsTheKeyIntoTheLocationUrlEncoded) {
    EXPECT_EQ(with_auth_key("https://x.test/v2/files/exports/{auth-key}/recent.csv", "Ab9-_.~"),
              "https://x.test/v2/files/exports/Ab9-_.~/recent.csv");
    EXPECT_EQ(with_auth_key("https://x.test/{auth-key}/{auth-key}", "a b/c?d#é"),
              "https://x.test/a%20b%2Fc%3Fd%23%C3%A9/a%20b%2Fc%3Fd%23%C3%A9");
    EXPECT_EQ(with_auth_key("https://x.test/plain.txt", "key"), "https://x.test/plain.txt");
    EXPECT_EQ(without_secret("a b/c and a%20b%2Fc and a%20b%2fc", "a b/c"), "*** and *** and ***");
    EXPECT_EQ(without_secret("nothing to hide", ""), "nothing to hide");
}

TEST(ThreatFeeds, NamesAFeedByTheEndOfItsLocation) {
    EXPECT_EQ(feed_name("https://x.test/Lists/torrent.txt"), "torrent.txt");
    EXPECT_EQ(feed_name("https://x.test/lists/"), "");
    EXPECT_EQ(feed_name("no slash"), "no slash");
    EXPECT_EQ(feed_name(""), "");
}

}  // namespace
}  // namespace tavrion::scanner

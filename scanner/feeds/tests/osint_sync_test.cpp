/*
 * Runs the complete feed sync against local servers and checks its log lines, the filled sets, the
 * requests sent and the files left behind. The base fixture serves five feeds over HTTPS and
 * builds a new database for each sync, so only the options and the files on disk carry over. A
 * derived fixture adds a cache folder and a clock that the tests move, which makes copies fresh,
 * due or stale without waiting. The last tests use plain servers of their own to check masked
 * keys, an aborted download and the helpers for feed locations.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/feeds/tests/test_zip.h"
#include "scanner/scan_settings.h"
#include "scanner/testing/recording_log.h"
#include "storage/data_folder.h"
#include "storage/feed_sync_record.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::scanner {
namespace {

using net::testing::closed_port;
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
// The reason of the failure follows directly after this prefix.
constexpr const char* kFailurePrefix = "[OSINT] Fallimento parziale sync DB: ";
constexpr const char* kPhishingFallback = "[OSINT] Phishing Feed non raggiungibile, uso fallback.";

constexpr const char* kNoKeyLine =
    "[OSINT] Feed malware URL (URLhaus) non scaricato: serve una Auth-Key abuse.ch, da inserire "
    "nel Pannello di Controllo (pagina \"API Gateway\", campo \"URLhaus Auth-Key\").";

constexpr const char* kMalwarePath = "/downloads/text_recent/";
// The placeholder is replaced by the Auth-Key before the request is sent, so the server never sees
// it in this form.
constexpr const char* kKeyedPath = "/v2/files/exports/{auth-key}/recent.csv";
constexpr const char* kPhishingPath = "/latest/phishing-domains-ACTIVE.txt";
// A failed piracy feed is named by what follows the last slash, here "torrent.txt", and
// "second.hosts" and "third" for the next two.
constexpr const char* kFirstPiracyPath = "/lists/torrent.txt";
constexpr const char* kSecondPiracyPath = "/lists/second.hosts";
constexpr const char* kThirdPiracyPath = "/lists/third";
// The position of the phishing feed in kCopyNames and kFeedLabels.
constexpr std::size_t kPhishingFeedIndex = 1;

std::string piracy_failure(const std::string& name) {
    return "[OSINT] Timeout feed pirateria secondario: " + name;
}

// The numbers are the sizes of the three sets, so duplicates and entries shared by several piracy
// feeds count once.
std::string completion(int urls, int phishing, int piracy) {
    return "[OSINT] Deep Sync completato. " + std::to_string(urls) + " malware, " +
           std::to_string(phishing) + " phishing, " + std::to_string(piracy) +
           " nodi pirata/torrent.";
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
                // Held for the whole reply, so the lists of requests grow in the order in which
                // the requests were handled.
                const std::lock_guard guard(lock_);
                // Noted before the reply is looked up, so a request that ends in 404 is listed as
                // well.
                requested_.push_back(request.path);
                user_agents_.push_back(request.get_header_value("User-Agent"));
                const auto reply = replies_.find(request.path);
                if (reply == replies_.end()) {
                    response.status = 404;
                    return;
                }
                const Reply& answer = reply->second;
                // Only replies with an ETag take part in conditional requests, and only their
                // requests are added to conditions_. A first request, with nothing to send back,
                // adds a pair of empty texts.
                if (!answer.validators.etag.empty()) {
                    response.set_header("ETag", answer.validators.etag);
                    response.set_header("Last-Modified", answer.validators.last_modified);
                    conditions_.push_back({request.get_header_value("If-None-Match"),
                                           request.get_header_value("If-Modified-Since")});
                    // The ETag alone decides; the body is not looked at, so a test can change the
                    // body and still get a 304.
                    if (request.get_header_value("If-None-Match") == answer.validators.etag) {
                        response.status = 304;
                        return;
                    }
                }
                response.status = answer.status;
                // Not a text type, so the server sends the body as
                // it is: compressing the 64 MiB feed first took
                // longer than the sync's wait on a loaded machine.
                response.set_content(answer.body, "application/octet-stream");
            });
        server_.start();
        // The client accepts the server's certificate only through this authority; a test that
        // resets the bundle gets a failed connection.
        options_.http.ca_bundle = authority_.certificate_file();
        // A plain list under a key, so that most cases read like the feed.
        options_.feeds.malware_urls = {server_.url(kMalwarePath), FeedFormat::listed_lines,
                                       std::chrono::seconds(10)};
        options_.urlhaus_auth_key = [] { return std::string("test-key"); };
        options_.feeds.phishing_domains.location = server_.url(kPhishingPath);
        options_.feeds.first_piracy.location = server_.url(kFirstPiracyPath);
        options_.feeds.second_piracy.location = server_.url(kSecondPiracyPath);
        options_.feeds.third_piracy.location = server_.url(kThirdPiracyPath);
    }

    // Replaces the earlier reply of the path. Validators left out mean a plain reply that is never
    // answered with 304.
    void serve(const std::string& path, std::string body, int status = 200,
               FeedValidators validators = {}) {
        const std::lock_guard guard(lock_);
        replies_[path] = {status, std::move(body), std::move(validators)};
    }

    // Every feed good, with one entry each.
    void serve_all() {
        serve(kMalwarePath, "http://malware.test/a.exe\n");
        serve(kPhishingPath, "phish.test\n");
        serve(kFirstPiracyPath, "0.0.0.0 first.test\n");
        serve(kSecondPiracyPath, "0.0.0.0 second.test\n");
        serve(kThirdPiracyPath, "third.test\n");
    }

    // Each call makes a new database from the current options, so a test changes options_ first
    // and then syncs. The database stays in db_ for the checks that follow, until the next call
    // replaces it.
    std::vector<std::string> sync(const storage::Json& settings = storage::Json::object()) {
        db_ = std::make_unique<OSINTIntelligenceDB>(settings, options_);
        testing::RecordingLog log;
        db_->sync_databases(log.sink());
        return log.lines;
    }

    // Clears the paths only; the user agents and the validators sent so far are kept.
    void forget_requests() {
        const std::lock_guard guard(lock_);
        requested_.clear();
    }

    // Returns a copy taken under the lock, so the caller can compare it while the server goes on.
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
        FeedValidators validators;  // sent, and a matching If-None-Match gets 304
    };

    // The order of the next three members matters: members are built in the order of declaration,
    // the authority writes into the folder, and the server needs a certificate from the authority.
    TemporaryFolder folder_;
    TestCertificateAuthority authority_;
    TestHttpServer server_;
    OsintFeedOptions options_;
    std::unique_ptr<OSINTIntelligenceDB> db_;
    // Guards the replies and the three lists below, which the server's threads use during a sync.
    std::mutex lock_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requested_;
    std::vector<std::string> user_agents_;
    std::vector<FeedValidators> conditions_;  // the validators each request sent back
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

    // Malware: two spellings of the first URL, one of them repeated, and the trimmed second URL
    // make 3. Phishing: two spellings make 2. Piracy: tracker, shared, pirate and warez make 4, as
    // shared.example stands in all three feeds.
    EXPECT_THAT(sync(), ElementsAre(kStartLine, completion(3, 2, 4)));
    EXPECT_TRUE(db_->is_ready);
    // The feeds are fetched one after the other in this fixed order; the tests of the cache and of
    // the record rely on it too.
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

// The malware feed comes first and its failure ends the sync: two log lines, empty sets and no
// ready flag. The rows cover HTTP errors, bad content and connections that fail before any reply.
TEST_F(FeedSync, MalwareFeedFailureEndsTheSyncWithItsError) {
    serve_all();
    struct Case {
        const char* why;
        std::function<void()> arrange;
        std::string error;  // empty: the HTTP client's own words, whatever they are
    };
    const std::vector<Case> cases{
        {"not found", [&] { serve(kMalwarePath, "", 404); }, "HTTP 404 Not Found"},
        {"gone, as URLhaus answers an unknown key", [&] { serve(kMalwarePath, "", 410); },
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
    // Some rows change the options, so each row starts again from this copy.
    const OsintFeedOptions original = options_;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        options_ = original;
        serve(kMalwarePath, "http://malware.test/a.exe\n");
        {
            const std::lock_guard guard(lock_);
            requested_.clear();
        }
        // Comes after the resets, which would undo it, and before the sync, which takes the
        // options.
        row.arrange();

        const std::vector<std::string> lines = sync();
        ASSERT_THAT(lines, SizeIs(2));
        EXPECT_EQ(lines[0], kStartLine);
        if (row.error.empty()) {
            EXPECT_THAT(lines[1], StartsWith(kFailurePrefix));
            // The words of the client may vary, but there must be some after the prefix.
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
    // The 503 fails as a download; the 200 arrives but carries bytes that are not UTF-8. Both must
    // end in the same fallback, with no phishing entry and the store ready.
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

    // The second feed still answers 500 from before, so now all three fail. The sync completes
    // with 0 piracy entries and is ready all the same.
    serve(kFirstPiracyPath, "", 404);
    serve(kThirdPiracyPath, "\xff");
    EXPECT_THAT(sync(), ElementsAre(kStartLine, piracy_failure("torrent.txt"),
                                    piracy_failure("second.hosts"), piracy_failure("third"),
                                    completion(1, 1, 0)));
    EXPECT_TRUE(db_->is_ready);
}

// Each row gives one form of the setting, the log it must lead to, and the request it must cause.
// Values that are no usable text fall back to the built-in feed, while a text that cannot be
// fetched fails like any other piracy feed.
TEST_F(FeedSync, TorrentBlocklistSettingChoosesTheFirstPiracyFeed) {
    serve_all();
    serve("/custom/blocklist.txt", "0.0.0.0 custom.test\n");
    // Holds the server's port, which is known only at run time.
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
        // What the control panel writes for a field left untouched.
        {"empty: the built-in feed",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", ""}},
         {kStartLine, completion(1, 1, 3)},
         kFirstPiracyPath},
        {"off: turned off, failing at once with an empty name",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", "off"}},
         {kStartLine, piracy_failure(""), completion(1, 1, 2)},
         nullptr},
        {"OFF with blanks: turned off too",
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", " OFF "}},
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
        // The first piracy request stands between the phishing feed and the second list. When the
        // feed is off or its location malformed, the gap closes and the others keep their order.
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
    // Takes the built-in entry back, with the format meant for the CSV export, since the fixture
    // had set a plain list; only the location is then pointed at the test server.
    options_.feeds.malware_urls = FeedTable{}.malware_urls;
    options_.feeds.malware_urls.location = server_.url(kKeyedPath);
    // The blank and the line break must be trimmed before the key goes into the path, or the
    // request would miss keyed_path.
    options_.urlhaus_auth_key = [] { return " 0123abcdKEY\n"; };
    // Path, content type and options are the same in both rounds, so only the bytes of the body
    // can tell the archive from the plain text.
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
}

// Every new installation: URLhaus answers 410 to any download without a key,
// so the feed is not asked, and the other four still load.
TEST_F(FeedSync, WithoutAnAuthKeyTheMalwareFeedIsSkippedAndTheRestLoads) {
    serve_all();
    // Three ways to have no key: no function at all, an empty text, and a text of white space
    // only.
    for (const auto& key : std::vector<std::function<std::string()>>{
             {}, [] { return std::string(); }, [] { return std::string(" \t\n"); }}) {
        options_.urlhaus_auth_key = key;
        forget_requests();
        // A skipped feed is not a failed one: the sync goes on with 0 malware URLs instead of
        // ending.
        EXPECT_THAT(sync(), ElementsAre(kStartLine, kNoKeyLine, completion(0, 1, 3)));
        EXPECT_TRUE(db_->is_ready);
        EXPECT_THAT(requested(), ElementsAre(kPhishingPath, kFirstPiracyPath, kSecondPiracyPath,
                                             kThirdPiracyPath));
        EXPECT_TRUE(db_->is_malicious_domain("phish.test"));
        EXPECT_TRUE(db_->is_piracy_listed("third.test"));
    }
}

// Logged after the copies were tried and none could be used; the store then has to wait for the
// downloads.
constexpr const char* kEmptyCacheLine =
    "[OSINT] Nessuna copia utilizzabile dei feed in cache: attendere il download.";
// Both arrays follow the download order, so one index means the same feed in each of them, and in
// the sync record too.
constexpr std::array<const char*, 5> kFeedLabels{"malware URL (URLhaus)", "phishing", "pirateria 1",
                                                 "pirateria 2", "pirateria 3"};
constexpr std::array<const char*, 5> kCopyNames{"urlhaus_malware_urls", "phishing_domains",
                                                "piracy_1", "piracy_2", "piracy_3"};

// The caller gives the count with its noun and the age with its unit, such as "1 voce" and "30
// minuti".
std::string copy_line(const char* label, const std::string& entries, const std::string& age) {
    return std::string("[OSINT] Cache ") + label + ": " + entries + ", dati di " + age + " fa.";
}

// The same feeds with the cache in the test's folder and a clock the test
// moves; the first sync runs at kStart.
class FeedCacheSync : public FeedSync {
  protected:
    // A fixed time, 20,000 days after the clock's epoch, so that every age in the log is exact.
    static constexpr FeedClock::time_point kStart{std::chrono::hours(24 * 20'000)};

    FeedCacheSync() {
        use_cache("feed_cache");
        // Reads the member at each call, so moving clock_ takes effect without touching the
        // options again.
        options_.now = [this] { return clock_; };
    }

    // Takes effect at the next sync. A name not used before in the test means a start with an
    // empty cache.
    void use_cache(const std::string& name) {
        cache_folder_ = folder_.path() / name;
        options_.cache_folder = cache_folder_;
    }

    // Each line with whether the store was ready when it was logged.
    std::vector<std::pair<std::string, bool>> sync_watching_readiness(
        const storage::Json& settings = storage::Json::object()) {
        db_ = std::make_unique<OSINTIntelligenceDB>(settings, options_);
        std::vector<std::pair<std::string, bool>> lines;
        // The lambda looks at db_ while the sync is still running, so db_ has to be assigned
        // before this call.
        db_->sync_databases(
            [&](const std::string& line) { lines.emplace_back(line, db_->is_ready.load()); });
        return lines;
    }

    // The lines expected after serve_all, where every feed has one entry and all copies are of the
    // same age.
    std::vector<std::string> five_copy_lines(const std::string& age) {
        std::vector<std::string> lines;
        for (const char* label : kFeedLabels) {
            lines.push_back(copy_line(label, "1 voce", age));
        }
        return lines;
    }

    std::filesystem::path copy_file(std::size_t feed) const {
        return cache_folder_ / (std::string(kCopyNames[feed]) + ".feed");
    }

    FeedClock::time_point clock_ = kStart;
    std::filesystem::path cache_folder_;
};

TEST_F(FeedCacheSync, AWarmStartWithTheNetworkDownIsReadyAtOnceFromTheCopies) {
    serve_all();
    // This first sync finds nothing in the cache, downloads all five feeds and leaves a copy of
    // each.
    EXPECT_THAT(sync(), ElementsAre(kStartLine, kEmptyCacheLine, completion(1, 1, 3)));
    for (std::size_t feed = 0; feed < kCopyNames.size(); ++feed) {
        EXPECT_TRUE(std::filesystem::is_regular_file(copy_file(feed))) << kCopyNames[feed];
    }

    // Two days on, every copy is due, and no server answers.
    clock_ += std::chrono::hours(48);
    server_.stop();
    const auto lines = sync_watching_readiness();

    std::vector<std::string> expected{kStartLine};
    for (const std::string& line : five_copy_lines("2 giorni")) {
        expected.push_back(line);
    }
    expected.push_back(
        "[OSINT] Cache locale caricata: 5 voci da 5 feed, la copia più vecchia di 2 giorni.");
    // Seven lines are expected up to the summary: the start, five copies and the summary itself.
    // Six more follow: the malware failure, the phishing fallback, three piracy failures and the
    // completion.
    ASSERT_THAT(lines, SizeIs(expected.size() + 6));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].first, expected[i]);
        // The flag must still be down at the summary line and up at the next one, so it is raised
        // once all copies are in and before any download.
        EXPECT_FALSE(lines[i].second) << "ready before the copies were in: " << lines[i].first;
    }
    // Ready before the first download had even failed.
    EXPECT_THAT(lines[expected.size()].first, StartsWith(kFailurePrefix));
    EXPECT_TRUE(lines[expected.size()].second);
    EXPECT_EQ(lines[expected.size() + 1].first, kPhishingFallback);
    EXPECT_EQ(lines[expected.size() + 2].first, piracy_failure("torrent.txt"));
    // The downloads gave nothing, so these counts come from the copies alone.
    EXPECT_EQ(lines.back().first, completion(1, 1, 3));

    EXPECT_TRUE(db_->is_malicious_url("http://malware.test/a.exe"));
    EXPECT_TRUE(db_->is_malicious_domain("phish.test"));
    for (const char* domain : {"first.test", "second.test", "third.test"}) {
        EXPECT_TRUE(db_->is_piracy_listed(domain)) << domain;
    }
}

TEST_F(FeedCacheSync, FreshnessComesFromBothSettings) {
    serve_all();
    // CACHE_DURATION governs these two feeds and EXTERNAL_TORRENT_BLOCKLIST_TTL the three piracy
    // feeds, so a row expects none, these two, or all five.
    const std::vector<std::string> lists{kMalwarePath, kPhishingPath};
    const std::vector<std::string> all{kMalwarePath, kPhishingPath, kFirstPiracyPath,
                                       kSecondPiracyPath, kThirdPiracyPath};
    const std::vector<std::string> none;
    using std::chrono::hours;
    using std::chrono::minutes;
    struct Case {
        const char* why;
        storage::Json settings;
        FeedClock::duration later;
        std::vector<std::string> requested;
        FeedRefresh refresh = FeedRefresh::when_stale;
    };
    // Both settings are in milliseconds: 60,000 is a minute, so after two minutes the lists are
    // due. With a TTL of one hour, two hours make everything due, because the lists' own default
    // of one hour has passed as well.
    const std::vector<Case> cases{
        {"absent: fresh for an hour", storage::Json::object(), minutes(30), none},
        {"absent: the lists after an hour", storage::Json::object(), hours(2), lists},
        {"absent: the piracy lists after a day", storage::Json::object(), hours(25), all},
        {"CACHE_DURATION of one minute", {{"CACHE_DURATION", 60'000}}, minutes(2), lists},
        {"CACHE_DURATION as text: an hour", {{"CACHE_DURATION", "60000"}}, minutes(30), none},
        {"CACHE_DURATION 0: an hour", {{"CACHE_DURATION", 0}}, minutes(30), none},
        {"CACHE_DURATION of a day", {{"CACHE_DURATION", 86'400'000}}, hours(2), none},
        {"TTL of an hour", {{"EXTERNAL_TORRENT_BLOCKLIST_TTL", 3'600'000}}, hours(2), all},
        {"TTL as text: a day", {{"EXTERNAL_TORRENT_BLOCKLIST_TTL", "1h"}}, hours(2), lists},
        {"TTL 0: a day", {{"EXTERNAL_TORRENT_BLOCKLIST_TTL", 0}}, hours(2), lists},
        {"refresh every feed whatever its age", storage::Json::object(), minutes(1), all,
         FeedRefresh::always},
        {"offline: no request even for old copies", storage::Json::object(), hours(24 * 30), none,
         FeedRefresh::never},
    };
    int row_number = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        // A folder for each row, or copies from the row before would decide what is asked.
        use_cache("freshness_" + std::to_string(row_number++));
        // The first sync must be allowed to download whatever the row says; under `never` the
        // cache would stay empty and the row would test nothing.
        options_.refresh = FeedRefresh::when_stale;
        clock_ = kStart;
        sync(row.settings);
        forget_requests();
        clock_ += row.later;
        // The row's own refresh mode applies only to this second sync, whose requests are the ones
        // compared.
        options_.refresh = row.refresh;
        const std::vector<std::string> lines = sync(row.settings);
        EXPECT_EQ(requested(), row.requested);
        // Holds for the offline row too, where every copy is too old to be used: with no download
        // to wait for, the store is ready though empty.
        EXPECT_TRUE(db_->is_ready);
        if (row.refresh == FeedRefresh::never) {
            EXPECT_THAT(lines,
                        ::testing::Contains("[OSINT] Modalità offline: uso solo le copie in cache, "
                                            "nessun download."));
            EXPECT_EQ(db_->sizes().malicious_urls, 0U);  // a copy of 30 days is stale
        } else {
            EXPECT_EQ(lines.back(), completion(1, 1, 3));
        }
    }
}

TEST(FeedFreshnessSettings, PositiveMillisecondsOrTheDefault) {
    using std::chrono::milliseconds;
    struct Case {
        const char* why;
        storage::Json settings;
        milliseconds cache_duration;
        milliseconds torrent_ttl;
    };
    const milliseconds hour = std::chrono::hours(1);
    const milliseconds day = std::chrono::hours(24);
    // A number is rounded to whole milliseconds, 1500.7 to 1501. Texts are not parsed, and zero,
    // negative values and objects give the default, each setting on its own.
    const std::vector<Case> cases{
        {"absent", storage::Json::object(), hour, day},
        {"not an object", storage::Json::array(), hour, day},
        {"numbers",
         {{"CACHE_DURATION", 7'200'000}, {"EXTERNAL_TORRENT_BLOCKLIST_TTL", 604'800'000}},
         milliseconds(7'200'000),
         milliseconds(604'800'000)},
        {"texts",
         {{"CACHE_DURATION", "3600000"}, {"EXTERNAL_TORRENT_BLOCKLIST_TTL", ""}},
         hour,
         day},
        {"zero", {{"CACHE_DURATION", 0}, {"EXTERNAL_TORRENT_BLOCKLIST_TTL", 0}}, hour, day},
        {"negative and fraction",
         {{"CACHE_DURATION", -5}, {"EXTERNAL_TORRENT_BLOCKLIST_TTL", 1500.7}},
         hour,
         milliseconds(1501)},
        {"an object", {{"CACHE_DURATION", {{"ms", 5}}}}, hour, day},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(read_cache_duration(row.settings), row.cache_duration);
        EXPECT_EQ(read_torrent_blocklist_ttl(row.settings), row.torrent_ttl);
    }
}

TEST_F(FeedCacheSync, A304KeepsTheCopyAndRenewsItsTime) {
    serve_all();
    const FeedValidators validators{"\"v1\"", "Sun, 20 Dec 2026 10:00:00 GMT"};
    serve(kPhishingPath, "phish.test\n", 200, validators);
    sync();

    // The server's list has changed in its body only; its validators say
    // the copy is current, so the copy is kept.
    clock_ += std::chrono::hours(2);
    serve(kPhishingPath, "other.test\n", 200, validators);
    const std::vector<std::string> lines = sync();
    EXPECT_THAT(lines, ::testing::Contains(
                           "[OSINT] Feed phishing invariato sul server (304): copia in cache "
                           "rinnovata."));
    EXPECT_EQ(lines.back(), completion(1, 1, 3));
    EXPECT_TRUE(db_->is_malicious_domain("phish.test"));
    EXPECT_FALSE(db_->is_malicious_domain("other.test"));
    {
        const std::lock_guard guard(lock_);
        // Only the phishing path has validators, so there is one pair for each sync: empty at
        // first, then the values stored with the copy.
        ASSERT_THAT(conditions_, SizeIs(2));
        EXPECT_TRUE(conditions_[0].empty());
        EXPECT_EQ(conditions_[1].etag, validators.etag);
        EXPECT_EQ(conditions_[1].last_modified, validators.last_modified);
    }

    // Renewed: half an hour later the copy is fresh and not asked for.
    clock_ += std::chrono::minutes(30);
    forget_requests();
    // The age runs from the 304 and not from the first download, which was two and a half hours
    // ago by now.
    EXPECT_THAT(sync(), ::testing::Contains(copy_line("phishing", "1 voce", "30 minuti")));
    EXPECT_THAT(requested(), Not(::testing::Contains(kPhishingPath)));
}

// Each row fills a new cache, spoils the phishing copy alone, and expects one warning with the
// reason, one request for that feed, and a good copy afterwards.
TEST_F(FeedCacheSync, DamagedTruncatedForeignOrOversizedCopiesAreFetchedAgain) {
    serve_all();
    struct Case {
        const char* why;
        std::function<void(const std::filesystem::path&)> spoil;
        const char* problem;
    };
    const std::vector<Case> cases{
        {"a changed byte",
         [](const std::filesystem::path& file) {
             std::string bytes = storage::testing::read_bytes(file);
             // Flips the letter case of one character among the entries at the end of the file, so
             // the length still agrees and only the content differs.
             bytes[bytes.size() - 3] ^= 0x20;
             storage::testing::write_bytes(file, bytes);
         },
         "file danneggiato"},
        {"cut short",
         [](const std::filesystem::path& file) {
             const std::string bytes = storage::testing::read_bytes(file);
             // Four bytes fewer than the header promises are reported as a cut file, not as a
             // damaged one.
             storage::testing::write_bytes(file, bytes.substr(0, bytes.size() - 4));
         },
         "file troncato"},
        {"cut inside its header",
         [](const std::filesystem::path& file) {
             // Thirty bytes end before the header is complete, so the sizes in it cannot be read
             // at all.
             storage::testing::write_bytes(file, storage::testing::read_bytes(file).substr(0, 30));
         },
         "file troncato"},
        {"not a copy at all",
         [](const std::filesystem::path& file) { storage::testing::write_bytes(file, "{}\n"); },
         "file danneggiato"},
        {"from another address",
         [this](const std::filesystem::path& file) {
             std::string bytes = storage::testing::read_bytes(file);
             const std::string address = server_.url(kPhishingPath);
             // Changes the address in the header and leaves the entries whole: the copy is sound
             // but belongs to another feed location.
             bytes.replace(bytes.find(address), address.size(),
                           server_.url("/elsewhere/phishing.txt"));
             storage::testing::write_bytes(file, bytes);
         },
         "copia di un altro indirizzo"},
        {"a FIFO in its place",
         [](const std::filesystem::path& file) {
             std::filesystem::remove(file);
             // A plain open for reading would wait here until somebody opened the other end for
             // writing; the reader has to return with an error instead.
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "file illeggibile"},
        {"a link to itself in its place",
         [](const std::filesystem::path& file) {
             std::filesystem::remove(file);
             // Following the link never arrives at a file, so the open fails, although a directory
             // entry is there.
             std::filesystem::create_symlink(file, file);
         },
         "file illeggibile"},
        {"over the size limit",
         [](const std::filesystem::path& file) {
             // One MiB above the limit for a feed, so the size alone is reason enough to refuse
             // the file.
             std::filesystem::resize_file(file, kFeedSizeLimit + (std::size_t{1} << 20));
         },
         "oltre il limite di 64 MiB"},
    };
    const std::string warning = std::string("[WARN] Copia in cache del feed phishing ignorata (");
    int row_number = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        use_cache("spoiled_" + std::to_string(row_number++));
        sync();
        row.spoil(copy_file(kPhishingFeedIndex));
        forget_requests();
        clock_ += std::chrono::minutes(1);  // every copy is fresh

        const std::vector<std::string> lines = sync();
        // Exactly one warning: the four other copies must be accepted without complaint.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("[WARN]"); }),
                  1);
        EXPECT_THAT(lines, ::testing::Contains(warning + row.problem +
                                               "): il feed viene scaricato di nuovo."));
        // After one minute no copy is due, so this request can come only from the spoiled file.
        EXPECT_EQ(requested(), std::vector<std::string>{kPhishingPath});
        EXPECT_TRUE(db_->is_malicious_domain("phish.test"));

        // Fetched again, the copy is whole once more.
        EXPECT_THAT(sync(), Each(Not(StartsWith("[WARN]"))));
    }
}

TEST_F(FeedCacheSync, AFailingKeyedMalwareFeedGoesOnFromItsCopyOrEndsWithoutOne) {
    serve_all();
    sync();
    clock_ += std::chrono::hours(2);
    serve(kMalwarePath, "", 500);
    // The copy is two hours old and therefore due, but not too old to use. The error is logged,
    // and the sync goes on with the entries of the copy.
    std::vector<std::string> lines = sync();
    EXPECT_THAT(
        lines, ::testing::Contains(std::string(kFailurePrefix) + "HTTP 500 Internal Server Error"));
    EXPECT_EQ(lines.back(), completion(1, 1, 3));
    EXPECT_TRUE(db_->is_ready);
    EXPECT_TRUE(db_->is_malicious_url("http://malware.test/a.exe"));

    // With an empty cache the sync ends there, as without one.
    use_cache("empty");
    forget_requests();
    EXPECT_THAT(sync(),
                ElementsAre(kStartLine, kEmptyCacheLine,
                            std::string(kFailurePrefix) + "HTTP 500 Internal Server Error"));
    EXPECT_FALSE(db_->is_ready);
    // The sync ends at the first feed, so the other four are not asked, even though they would
    // have answered.
    EXPECT_THAT(requested(), ElementsAre(kMalwarePath));
}

TEST_F(FeedCacheSync, CopiesOlderThanAWeekAreStaleAndReplacedByTheNextDownload) {
    serve_all();
    sync();
    clock_ += std::chrono::hours(24 * 8);
    serve(kMalwarePath, "", 503);
    std::vector<std::string> lines = sync();
    const std::string stale =
        "[OSINT] Cache malware URL (URLhaus) scaduta: dati di 8 giorni fa, oltre 7 giorni; non "
        "usati fino al prossimo download riuscito.";
    // The start, five stale copies, the line about the empty cache and the malware failure make
    // eight. A copy that is too old counts as none, so the failure ends the sync.
    ASSERT_THAT(lines, SizeIs(8));
    EXPECT_EQ(lines[1], stale);
    EXPECT_EQ(lines[6], kEmptyCacheLine);
    EXPECT_EQ(lines[7], std::string(kFailurePrefix) + "HTTP 503 Service Unavailable");
    EXPECT_FALSE(db_->is_ready);
    EXPECT_FALSE(db_->is_malicious_url("http://malware.test/a.exe"));

    serve(kMalwarePath, "http://new.test/b.exe\n");
    EXPECT_EQ(sync().back(), completion(1, 1, 3));
    EXPECT_TRUE(db_->is_malicious_url("http://new.test/b.exe"));
    // The new list replaces the old one whole; a URL that is no longer in it must not live on from
    // the old copy.
    EXPECT_FALSE(db_->is_malicious_url("http://malware.test/a.exe"));
    clock_ += std::chrono::minutes(5);
    // The age of five minutes shows that the copy was written anew by the download, not left at
    // eight days.
    EXPECT_THAT(sync(),
                ::testing::Contains(copy_line("malware URL (URLhaus)", "1 voce", "5 minuti")));
}

TEST_F(FeedCacheSync, ACacheThatCannotBeWrittenNeverStopsTheSync) {
    serve_all();
    // A file where the folder should be: nothing can be created beneath it.
    storage::testing::write_bytes(folder_.path() / "taken", "a file");
    // The parent of this folder is an ordinary file, so both reading a copy and creating the
    // folder fail.
    use_cache("taken/feed_cache");
    const std::vector<std::string> lines = sync();
    // Each copy is unusable, and says so, like any other unusable copy.
    ASSERT_THAT(lines, SizeIs(9));
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_THAT(lines[i], AllOf(StartsWith("[WARN] Copia in cache del feed "),
                                    HasSubstr(" ignorata (file illeggibile): il feed viene "
                                              "scaricato di nuovo.")));
    }
    EXPECT_EQ(lines[6], kEmptyCacheLine);
    // Five copies could not be written, but there is only one warning about it, placed before the
    // completion.
    EXPECT_THAT(lines[7], AllOf(StartsWith("[WARN] Cache dei feed non scrivibile ("),
                                HasSubstr("I feed restano in memoria per questa sessione.")));
    EXPECT_EQ(lines[8], completion(1, 1, 3));
    EXPECT_TRUE(db_->is_ready);
}

// The control panel's dashboard shows the record each sync leaves: what
// every feed gave and how large the sets are, however the sync ended.
TEST_F(FeedCacheSync, EverySyncRecordsWhatEachFeedGave) {
    using storage::FeedSyncResult;
    constexpr auto kDownloaded = FeedSyncResult::downloaded;
    constexpr auto kCached = FeedSyncResult::cached;
    constexpr auto kFailed = FeedSyncResult::failed;
    constexpr auto kNotAsked = FeedSyncResult::not_asked;
    const auto record_file = storage::feed_sync_record_in(folder_.path());
    options_.sync_record = record_file;
    serve_all();
    serve(kSecondPiracyPath, "", 500);
    // Kept because one step takes the key away and the last one needs it again.
    const auto key = options_.urlhaus_auth_key;
    // One sync and the record it must leave. Each pair gives a feed's result and its number of
    // entries, in the order of kFeedLabels; `sets` gives the distinct entries held in memory.
    struct Step {
        const char* why;
        std::function<void()> arrange;
        storage::Json settings;
        std::array<std::pair<FeedSyncResult, std::uint64_t>, 5> feeds;
        storage::FeedSetSizes sets;
    };
    // The steps build on each other: cache, clock, replies and key carry over, so their order
    // cannot be changed. The second piracy feed answers 500 throughout and never gets a copy, so
    // every sync that reaches it tries it again. A feed turned off counts as not asked, and its
    // copy is left out of the set, which drops to 1.
    const std::vector<Step> steps{
        {"first start: four feeds downloaded, one failing",
         [] {},
         storage::Json::object(),
         {{{kDownloaded, 1}, {kDownloaded, 1}, {kDownloaded, 1}, {kFailed, 0}, {kDownloaded, 1}}},
         {1, 1, 2}},
        {"half an hour on: the fresh copies are not asked, the failed feed is",
         [&] { clock_ += std::chrono::minutes(30); },
         storage::Json::object(),
         {{{kCached, 1}, {kCached, 1}, {kCached, 1}, {kFailed, 0}, {kCached, 1}}},
         {1, 1, 2}},
        {"the first piracy feed turned off",
         [] {},
         {{"EXTERNAL_TORRENT_BLOCKLIST_URL", "off"}},
         {{{kCached, 1}, {kCached, 1}, {kNotAsked, 0}, {kFailed, 0}, {kCached, 1}}},
         {1, 1, 1}},
        {"two hours on: the lists are due again, the piracy feeds not yet",
         [&] {
             clock_ += std::chrono::hours(2);
             // Three lines with one repeated: the record counts 3 entries for the feed, while the
             // set holds 2.
             serve(kPhishingPath, "phish.test\nphish.test\nother.test\n");
         },
         storage::Json::object(),
         {{{kDownloaded, 1}, {kDownloaded, 3}, {kCached, 1}, {kFailed, 0}, {kCached, 1}}},
         {1, 2, 2}},
        {"no Auth-Key: the malware feed's copy, without asking",
         [&] {
             // The phishing copy is due again after these two hours. The malware copy is due as
             // well, but without a key it is used as it is.
             clock_ += std::chrono::hours(2);
             options_.urlhaus_auth_key = {};
         },
         storage::Json::object(),
         {{{kCached, 1}, {kDownloaded, 3}, {kCached, 1}, {kFailed, 0}, {kCached, 1}}},
         {1, 2, 2}},
        {"the malware feed failing with no copy ends the sync",
         [&] {
             options_.urlhaus_auth_key = key;
             // An empty folder takes away the copy that would otherwise carry the sync past the
             // failure.
             use_cache("empty");
             serve(kMalwarePath, "", 500);
         },
         storage::Json::object(),
         {{{kFailed, 0}, {kNotAsked, 0}, {kNotAsked, 0}, {kNotAsked, 0}, {kNotAsked, 0}}},
         {0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        step.arrange();
        const std::vector<std::string> lines = sync(step.settings);
        // The warning about a record that cannot be written contains this word.
        EXPECT_THAT(lines, Each(Not(HasSubstr("Registro"))));
        const storage::FeedSyncRecordRead read = storage::read_feed_sync_record(record_file);
        ASSERT_TRUE(read.record) << read.problem;
        // The time is taken from the test's clock, so it can be compared exactly.
        EXPECT_EQ(read.record->ended_at, clock_);
        ASSERT_THAT(read.record->feeds, SizeIs(5));
        for (std::size_t feed = 0; feed < 5; ++feed) {
            SCOPED_TRACE(kFeedLabels[feed]);
            const storage::FeedSyncFeed& recorded = read.record->feeds[feed];
            EXPECT_EQ(recorded.name, kFeedLabels[feed]);
            EXPECT_EQ(recorded.result, step.feeds[feed].first);
            EXPECT_EQ(recorded.entries, step.feeds[feed].second);
        }
        EXPECT_EQ(read.record->sets, step.sets);
    }
}

TEST_F(FeedCacheSync, ARecordThatCannotBeWrittenIsOneWarningAtTheEnd) {
    serve_all();
    // A folder where the record should be: it cannot be replaced.
    options_.sync_record = folder_.path() / "record";
    std::filesystem::create_directory(*options_.sync_record);
    const std::vector<std::string> lines = sync();
    // The start, the empty cache, the completion and then the warning: the record is written last,
    // and its failure changes neither the sets nor the ready flag.
    ASSERT_THAT(lines, SizeIs(4));
    EXPECT_EQ(lines[2], completion(1, 1, 3));
    EXPECT_THAT(lines[3],
                StartsWith("[WARN] Registro dell'ultima sincronizzazione (last_feed_sync.json) non "
                           "scrivibile: "));
    EXPECT_TRUE(db_->is_ready);
}

TEST(FeedSyncSecrets, TheAuthKeyNeverReachesTheLog) {
    // A server that quotes the request back in its status line, key and all.
    TestTcpServer echo([](TestConnection& connection) {
        // Reads up to the empty line that ends the headers, so the request line with the key in
        // its path is complete.
        const std::string request = connection.receive_until("\r\n\r\n", std::chrono::seconds(30));
        const std::string target = request.substr(0, request.find("\r\n"));
        // Puts the key into the status text in several spellings: plain, URL-encoded with small
        // hex digits, in capitals, in base64 and as HTML entities. The request line adds the
        // encoding that the client used itself.
        connection.send("HTTP/1.1 403 Forbidden for " + target +
                        " (key s3cr/et, encoded s3cr%2fet, upper S3CR/ET, base64 czNjci9ldA==, "
                        "html &#115;3cr&#x2F;et)\r\nContent-Length: 0\r\n"
                        "Connection: close\r\n\r\n");
    });
    // Only the malware location is replaced. Its failure ends the sync, so the built-in addresses
    // of the other feeds are never asked.
    OsintFeedOptions options;
    options.feeds.malware_urls.location =
        "http://127.0.0.1:" + std::to_string(echo.port()) + kKeyedPath;
    options.urlhaus_auth_key = [] { return "s3cr/et"; };
    OSINTIntelligenceDB db(storage::Json::object(), options);
    testing::RecordingLog log;
    db.sync_databases(log.sink());

    ASSERT_THAT(log.lines, SizeIs(2));
    // Every spelling becomes "***", and the words around them stay, so the error is still of use
    // to the reader.
    EXPECT_EQ(log.lines[1],
              std::string(kFailurePrefix) +
                  "HTTP 403 Forbidden for GET /v2/files/exports/***/recent.csv HTTP/1.1 (key ***, "
                  "encoded ***, upper ***, base64 ***, html ***)");
    for (const char* spelling : {"s3cr", "S3CR", "czNjci9ldA", "&#115;"}) {
        EXPECT_THAT(log.lines, Each(Not(HasSubstr(spelling))));
    }
}

// A key of one letter masks that letter in what the server said, never in
// the suite's own words around it.
TEST(FeedSyncSecrets, AShortKeyLeavesTheFixedWordsWhole) {
    TestTcpServer echo([](TestConnection& connection) {
        connection.receive_until("\r\n\r\n", std::chrono::seconds(30));
        connection.send("HTTP/1.1 403 Denied e\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    OsintFeedOptions options;
    options.feeds.malware_urls.location =
        "http://127.0.0.1:" + std::to_string(echo.port()) + kKeyedPath;
    options.urlhaus_auth_key = [] { return "e"; };
    OSINTIntelligenceDB db(storage::Json::object(), options);
    testing::RecordingLog log;
    db.sync_databases(log.sink());

    // All three "e" of "Denied e" are masked, giving "D***ni***d ***", while the "e" in
    // "Fallimento" and in the other fixed words stays.
    EXPECT_THAT(log.lines,
                ElementsAre(kStartLine, std::string(kFailurePrefix) + "HTTP 403 D***ni***d ***"));
}

// Closing the scanner raises the abort flag: a download in progress ends at
// once instead of waiting out its time-outs.
TEST(FeedSyncAbort, TheAbortFlagEndsADownloadInProgress) {
    TestTcpServer silent(net::testing::stay_silent());
    // Declared before the options and the database, which keep a pointer to it, so that it
    // outlives both.
    std::atomic<bool> abort{false};
    OsintFeedOptions options;
    options.http.abort = &abort;
    options.feeds.malware_urls.location = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    // Ten minutes, so that a sync that returns soon can have been ended only by the flag.
    options.feeds.malware_urls.timeout = std::chrono::minutes(10);
    options.urlhaus_auth_key = [] { return std::string("test-key"); };
    OSINTIntelligenceDB db(storage::Json::object(), options);
    testing::RecordingLog log;
    std::thread sync([&] { db.sync_databases(log.sink()); });
    // Raising the flag before the connection exists would test a download that never started, so
    // the test first waits until the server has one.
    while (silent.connection_count() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    abort = true;
    // The log belongs to the sync's thread until this join; only afterwards is it read here.
    sync.join();

    ASSERT_THAT(log.lines, SizeIs(2));
    EXPECT_THAT(log.lines[1], AllOf(StartsWith(kFailurePrefix), HasSubstr("cancelled")));
    EXPECT_FALSE(db.is_ready);
}

// Letters, digits and "-_.~" go in unchanged. Other characters become percent codes byte by byte,
// so "é" gives the two codes of its UTF-8 form. Each placeholder is replaced, and a location
// without one comes back as it was.
TEST(ThreatFeeds, PutsTheKeyIntoTheLocationUrlEncoded) {
    EXPECT_EQ(with_auth_key("https://x.test/v2/files/exports/{auth-key}/recent.csv", "Ab9-_.~"),
              "https://x.test/v2/files/exports/Ab9-_.~/recent.csv");
    EXPECT_EQ(with_auth_key("https://x.test/{auth-key}/{auth-key}", "a b/c?d#é"),
              "https://x.test/a%20b%2Fc%3Fd%23%C3%A9/a%20b%2Fc%3Fd%23%C3%A9");
    EXPECT_EQ(with_auth_key("https://x.test/plain.txt", "key"), "https://x.test/plain.txt");
}

// The name is what follows the last slash, which is empty when the slash ends the location;
// without a slash it is the whole text.
TEST(ThreatFeeds, NamesAFeedByTheEndOfItsLocation) {
    EXPECT_EQ(feed_name("https://x.test/Lists/torrent.txt"), "torrent.txt");
    EXPECT_EQ(feed_name("https://x.test/lists/"), "");
    EXPECT_EQ(feed_name("no slash"), "no slash");
    EXPECT_EQ(feed_name(""), "");
}

}  // namespace
}  // namespace tavrion::scanner

// A secret canary: known keys go into the credential store the way the
// panel's apply puts them there, then scans run with the Safe Browsing,
// VirusTotal and URLhaus keys against local servers that speak the three
// reputation APIs and answer in every way a real one might, and the feed sync
// runs with the URLhaus Auth-Key, whose keyed feed is such a server too. No
// log line, status, report, document, error text or process argument holds
// any key, as it is or URL-encoded; only the services see the keys, in the
// headers (and the feed's address) they were sent in.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "control_panel/api_key_fields.h"
#include "control_panel/enterprise_json_parser.h"
#include "net/testing/test_http_server.h"
#include "scanner/feeds/feed_cache.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/feeds/urlhaus_auth_key.h"
#include "scanner/reputation/reputation_cache.h"
#include "scanner/scan_pipeline.h"
#include "scanner/stored_api_key.h"
#include "scanner/testing/fake_reputation_services.h"
#include "scanner/testing/recording_scan.h"
#include "storage/credential_store.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::control_panel {
namespace {

using net::testing::TestHttpServer;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;

// Blanks, reserved and non-ASCII characters, so that the key's URL-encoded
// forms differ from the key itself.
constexpr std::string_view kSafeBrowsingCanary = "sb-CANARY 7f3a/9c+e&x=1?\xC3\xBC";
constexpr std::string_view kUrlhausCanary = "uh-CANARY 41d2/+?&=%#\xC3\xA9";
constexpr std::string_view kVirusTotalCanary = "vt-CANARY 0e4b;,=/+?\xC3\xA0";

constexpr const char* kLegalPage =
    "<html><head><title>Negozio</title></head><body>Privacy Policy</body></html>";

bool in_private_keyring() {
    return std::getenv("TAVRION_PRIVATE_KEYRING") != nullptr &&
           std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

std::string percent_encoded(std::string_view text, bool lower_case, bool plus_for_blank) {
    constexpr std::string_view kUnreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    const std::string_view digits = lower_case ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (kUnreserved.find(c) != std::string_view::npos) {
            out += c;
        } else if (c == ' ' && plus_for_blank) {
            out += '+';
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

// The key URL-encoded with the letter case of its hexadecimal digits
// alternating, as in "%2b%2F".
std::string mixed_case_encoded(std::string_view key) {
    std::string out = percent_encoded(key, false, false);
    bool lower = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '%' && i + 2 < out.size()) {
            for (std::size_t digit = i + 1; digit <= i + 2; ++digit) {
                if (lower && out[digit] >= 'A' && out[digit] <= 'F') {
                    out[digit] = static_cast<char>(out[digit] - 'A' + 'a');
                }
            }
            lower = !lower;
        }
    }
    return out;
}

// The forms in which a key could leak: as it is, and URL-encoded with upper-,
// lower- or mixed-case digits, blanks as %20 or as "+".
std::vector<std::string> leaked_forms(std::string_view key) {
    return {std::string(key),
            percent_encoded(key, false, false),
            percent_encoded(key, true, false),
            percent_encoded(key, false, true),
            percent_encoded(key, true, true),
            mixed_case_encoded(key)};
}

// Every text the test has seen, and where it came from.
class Witness {
  public:
    void saw(std::string where, std::string text) {
        const std::lock_guard guard(lock_);
        texts_.push_back({std::move(where), std::move(text)});
    }

    void expect_no_key() const {
        const std::lock_guard guard(lock_);
        for (const std::string_view key :
             {kSafeBrowsingCanary, kVirusTotalCanary, kUrlhausCanary}) {
            for (const std::string& form : leaked_forms(key)) {
                for (const auto& [where, text] : texts_) {
                    EXPECT_EQ(text.find(form), std::string::npos) << where << ": " << text;
                }
            }
        }
    }

    bool saw_exactly(std::string_view text) const {
        const std::lock_guard guard(lock_);
        return std::any_of(texts_.begin(), texts_.end(),
                           [text](const auto& seen) { return seen.second == text; });
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::pair<std::string, std::string>> texts_;
};

// The command lines of every process this user can see.
void witness_process_arguments(Witness& witness) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const auto cmdline = entry.path() / "cmdline";
        if (std::filesystem::exists(cmdline, ignored)) {
            witness.saw("arguments of process " + entry.path().filename().string(),
                        read_bytes(cmdline));
        }
    }
}

void witness_folder(Witness& witness, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            witness.saw(entry.path().string(), read_bytes(entry.path()));
        }
    }
}

// Every text a scan handed its sink.
void witness_scan(Witness& witness, const scanner::testing::RecordingScan& scan) {
    for (const std::string& line : scan.logs) {
        witness.saw("scan log", line);
    }
    for (const std::string& text : scan.statuses) {
        witness.saw("status", text);
    }
    witness.saw("report", scan.report);
    for (const scanner::Finding& finding : scan.findings) {
        witness.saw("finding", finding.name + " " + finding.impact);
    }
}

class SecretCanary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!in_private_keyring()) {
            GTEST_SKIP() << "needs the private Secret Service: run the tests under "
                            "scripts/with-secret-service.sh (scripts/test.sh does)";
        }
        store_keys_as_the_panel_does();
    }

    void TearDown() override {
        if (in_private_keyring()) {
            for (const std::string_view key : kApiKeyNames) {
                store_.remove(key);
            }
        }
    }

    // The panel's apply: every key field into the store, out of the
    // settings document, which is then saved.
    void store_keys_as_the_panel_does() {
        EnterpriseJSONParser settings_db(paths_.settings_file.string());
        settings_db.load();
        std::vector<KeyField> fields;
        for (const std::string_view key : kApiKeyNames) {
            fields.push_back({key, std::string(), true});
        }
        fields[1].text = kSafeBrowsingCanary;
        fields[2].text = kVirusTotalCanary;
        fields[3].text = kUrlhausCanary;
        ASSERT_EQ(fields[1].key, storage::kGoogleSafeBrowseKey);
        ASSERT_EQ(fields[2].key, storage::kVirusTotalKey);
        ASSERT_EQ(fields[3].key, storage::kUrlhausAuthKey);
        const KeyApplyOutcome outcome =
            apply_api_keys(fields, access_to(store_), settings_db.content());
        ASSERT_TRUE(outcome.all_saved) << outcome.reason;
        witness_.saw("apply outcome", outcome.reason);
        settings_db.save();
        ASSERT_EQ(scanner::stored_urlhaus_auth_key(), kUrlhausCanary);
        ASSERT_EQ(scanner::stored_api_key(store_, storage::kGoogleSafeBrowseKey),
                  kSafeBrowsingCanary);
        ASSERT_EQ(scanner::stored_api_key(store_, storage::kVirusTotalKey), kVirusTotalCanary);
    }

    void scan_with_the_reputation_keys();
    void scan_against_services_that_quote_the_keys();
    void sync_with_the_urlhaus_key();
    void sync_with_a_short_key();

    TemporaryFolder folder_;
    storage::DataPaths paths_ = storage::data_paths_in(folder_.path());
    // The suite's own namespace, which the scanner reads: the keyring is the
    // private one of this test run.
    const storage::CredentialStore store_;
    Witness witness_;
};

scanner::ScanEnvironment canary_environment(const scanner::ScanConfiguration& configuration,
                                            const scanner::OSINTIntelligenceDB& osint_db,
                                            const storage::CredentialStore& store,
                                            scanner::ReputationCache& cache) {
    scanner::DeepCheckOptions deep;
    deep.target_ports = {};
    scanner::ScanEnvironment environment{.configuration = configuration,
                                         .osint_db = osint_db,
                                         .reputation_cache = &cache,
                                         .http = {},
                                         .tls = {},
                                         .deep = deep,
                                         .pause = [](std::chrono::milliseconds) {}};
    environment.read_api_key = [&store](std::string_view name) {
        return scanner::stored_api_key(store, name);
    };
    return environment;
}

storage::Json settings_with_short_timeout(const storage::DataPaths& paths) {
    storage::Json settings = storage::load_json(paths.settings_file, storage::Json::object());
    settings["REQUEST_TIMEOUT"] = 500;
    return settings;
}

// The three services answer in turn with every kind of answer, the keys read
// from the store for each request.
void SecretCanary::scan_with_the_reputation_keys() {
    using scanner::testing::FakeAnswer;
    TestHttpServer site;
    site.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kLegalPage, "text/html");
    });
    site.start();
    scanner::testing::FakeReputationServices services;
    const scanner::ScanConfiguration configuration(settings_with_short_timeout(paths_),
                                                   storage::Json::array());
    const scanner::OSINTIntelligenceDB osint_db(storage::Json::object());

    for (const FakeAnswer answer :
         {FakeAnswer::listed, FakeAnswer::not_listed, FakeAnswer::unknown, FakeAnswer::bad_key,
          FakeAnswer::forbidden, FakeAnswer::quota, FakeAnswer::server_error, FakeAnswer::malformed,
          FakeAnswer::slow, FakeAnswer::endless}) {
        SCOPED_TRACE(static_cast<int>(answer));
        services.answer_all(answer);
        scanner::ReputationCache cache;
        scanner::ScanEnvironment environment =
            canary_environment(configuration, osint_db, store_, cache);
        environment.reputation = services.endpoints();
        scanner::testing::RecordingScan scan;
        scanner::run_scan(site.url("/"), environment, scan.sink());
        witness_scan(witness_, scan);
    }
    EXPECT_TRUE(witness_.saw_exactly("[INFO] Controllo via Safe Browsing API: Eseguito"));

    // The keys did reach the services, in the headers their APIs read.
    using scanner::ReputationService;
    EXPECT_EQ(services.requests(ReputationService::safe_browsing).at(0).header("X-Goog-Api-Key"),
              kSafeBrowsingCanary);
    EXPECT_EQ(services.requests(ReputationService::virus_total).at(0).header("x-apikey"),
              kVirusTotalCanary);
    EXPECT_EQ(services.requests(ReputationService::urlhaus).at(0).header("Auth-Key"),
              kUrlhausCanary);
    witness_process_arguments(witness_);
}

// Services that put the key they were sent into their answer: in a redirect's
// address, and in an error text.
void SecretCanary::scan_against_services_that_quote_the_keys() {
    TestHttpServer site;
    site.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kLegalPage, "text/html");
    });
    site.start();
    const auto quoted_keys = [](const httplib::Request& request) {
        std::string keys;
        for (const char* header : {"X-Goog-Api-Key", "x-apikey", "Auth-Key"}) {
            keys += request.get_header_value(header);
        }
        return keys;
    };
    TestHttpServer redirecting;
    const auto redirect = [&](const httplib::Request& request, httplib::Response& response) {
        response.set_redirect("/?key=" + quoted_keys(request));
    };
    redirecting.routes().Get(".*", redirect);
    redirecting.routes().Post(".*", redirect);
    redirecting.start();
    TestHttpServer quoting;
    const auto quote = [&](const httplib::Request& request, httplib::Response& response) {
        response.status = 400;
        response.set_content(R"({"error": {"message": "bad key )" + quoted_keys(request) + "\"}}",
                             "application/json");
    };
    quoting.routes().Get(".*", quote);
    quoting.routes().Post(".*", quote);
    quoting.start();

    const scanner::ScanConfiguration configuration(settings_with_short_timeout(paths_),
                                                   storage::Json::array());
    const scanner::OSINTIntelligenceDB osint_db(storage::Json::object());
    for (const TestHttpServer* server : {&redirecting, &quoting}) {
        scanner::ReputationCache cache;
        scanner::ScanEnvironment environment =
            canary_environment(configuration, osint_db, store_, cache);
        environment.reputation = {server->url("/v4/threatMatches:find"),
                                  server->url("/api/v3/urls/"), server->url("/v1/url/")};
        scanner::testing::RecordingScan scan;
        scanner::run_scan(site.url("/"), environment, scan.sink());
        witness_scan(witness_, scan);
    }
}

// The keyed feed answers in turn with its export, an error status, a
// redirect loop through addresses that carry the key, a redirect to another
// scheme that carries it, and a server error that quotes it.
void SecretCanary::sync_with_the_urlhaus_key() {
    std::mutex lock;
    std::vector<std::string> requested;
    int answer = 0;
    TestHttpServer feeds;
    feeds.routes().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        int this_answer = 0;
        {
            const std::lock_guard guard(lock);
            requested.push_back(request.target);
            this_answer = answer;
        }
        if (!request.target.starts_with("/v2/")) {
            response.set_content("", "text/plain");
            return;
        }
        switch (this_answer) {
            case 0:
                // Validators that quote the key, which the feed cache would keep.
                response.set_header("ETag", "\"" + mixed_case_encoded(kUrlhausCanary) + "\"");
                response.set_header("Last-Modified", std::string(kUrlhausCanary));
                response.set_content("id,dateadded,url\n1,2026-01-01,http://malware.test/a.exe\n",
                                     "text/csv");
                break;
            case 1:
                response.status = 403;
                response.set_content("unknown key " + request.path, "text/plain");  // decoded
                break;
            case 2:
                response.set_redirect(request.target + "/again");
                break;
            case 3:
                response.set_redirect("ftp://127.0.0.1" + request.target);
                break;
            default:
                response.status = 500;
                response.set_content(request.target, "text/plain");
                break;
        }
    });
    feeds.start();

    scanner::OsintFeedOptions options;
    options.feeds.malware_urls.location =
        feeds.url("/v2/files/exports/") + std::string(scanner::kAuthKeyPlaceholder) + "/recent.csv";
    options.feeds.phishing_domains.location = feeds.url("/phishing.txt");
    options.feeds.first_piracy.location = feeds.url("/first.txt");
    options.feeds.second_piracy.location = feeds.url("/second.txt");
    options.feeds.third_piracy.location = feeds.url("/third.txt");
    options.urlhaus_auth_key = scanner::stored_urlhaus_auth_key;
    // Every turn asks the keyed feed again, and keeps what it got in the cache.
    options.cache_folder = scanner::feed_cache_folder_in(folder_.path());
    options.refresh = scanner::FeedRefresh::always;

    constexpr int kAnswers = 5;
    for (int turn = 0; turn < kAnswers; ++turn) {
        SCOPED_TRACE(turn);
        {
            const std::lock_guard guard(lock);
            answer = turn;
        }
        scanner::OSINTIntelligenceDB db(storage::Json::object(), options);
        std::vector<std::string> lines;
        db.sync_databases([&lines](const std::string& line) { lines.push_back(line); });
        ASSERT_GE(lines.size(), 2u);
        for (const std::string& line : lines) {
            witness_.saw("sync log", line);
        }
        // From the second turn on, the copy of the first keeps the store ready.
        EXPECT_TRUE(db.is_ready) << lines.back();
    }

    // The key did reach the feed, URL-encoded in the path asked for, on every turn.
    const std::string keyed_path =
        "/v2/files/exports/" + percent_encoded(kUrlhausCanary, false, false) + "/recent.csv";
    EXPECT_EQ(std::count(requested.begin(), requested.end(), keyed_path), kAnswers);
    witness_process_arguments(witness_);
}

// A key of one letter: the masking reaches only what the server said, never
// the suite's own words around it.
void SecretCanary::sync_with_a_short_key() {
    ASSERT_TRUE(store_.write(storage::kUrlhausAuthKey, "e").done);
    int status = 200;
    TestHttpServer feeds;
    feeds.routes().Get(".*",
                       [&status](const httplib::Request& request, httplib::Response& response) {
                           if (request.path == "/v2/recent.csv") {
                               response.status = status;
                           } else if (request.path == "/phishing.txt") {
                               response.status = 503;
                           }
                       });
    feeds.start();
    scanner::OsintFeedOptions options;
    options.feeds.malware_urls.location = feeds.url("/v2/recent.csv");
    options.feeds.phishing_domains.location = feeds.url("/phishing.txt");
    options.feeds.first_piracy.location = feeds.url("/first.txt");
    options.feeds.second_piracy.location = feeds.url("/second.txt");
    options.feeds.third_piracy.location = feeds.url("/third.txt");
    options.urlhaus_auth_key = scanner::stored_urlhaus_auth_key;
    const std::string start =
        "[OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...";

    std::vector<std::string> lines;
    const auto sync = [&] {
        lines.clear();
        scanner::OSINTIntelligenceDB db(storage::Json::object(), options);
        db.sync_databases([&lines](const std::string& line) { lines.push_back(line); });
    };
    sync();
    EXPECT_THAT(lines,
                ::testing::ElementsAre(
                    start, "[OSINT] Phishing Feed non raggiungibile, uso fallback.",
                    "[OSINT] Deep Sync completato. 0 malware, 0 phishing, 0 nodi pirata/torrent."));
    status = 403;
    sync();
    EXPECT_THAT(lines, ::testing::ElementsAre(
                           start, "[OSINT] Fallimento parziale sync DB: HTTP 403 Forbidd***n"));
}

// One case for all: the keys live in the suite's one namespace of the
// shared keyring, where a second case running alongside would change them.
TEST_F(SecretCanary, NoLineReportDocumentOrArgumentHoldsAKey) {
    scan_with_the_reputation_keys();
    scan_against_services_that_quote_the_keys();
    sync_with_the_urlhaus_key();
    witness_folder(witness_, folder_.path());
    witness_.expect_no_key();
    EXPECT_TRUE(std::filesystem::is_directory(scanner::feed_cache_folder_in(folder_.path())));

    sync_with_a_short_key();
}

}  // namespace
}  // namespace tavrion::control_panel

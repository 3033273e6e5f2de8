// tavrion_scan end to end: the real program against a local server, with its
// data folder in a temporary folder.

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "net/testing/test_http_server.h"
#include "scanner/feed_cache.h"
#include "storage/json_document.h"
#include "storage/tests/temporary_folder.h"

namespace tavrion::scanner {
namespace {

using net::testing::TemporaryFolder;
using net::testing::TestHttpServer;
using storage::testing::read_bytes;
using storage::testing::write_bytes;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kLegalPage =
    "<html><body><a href=\"/privacy\">Privacy Policy</a></body></html>";

// Every local address carries a port, which costs the DNS check 40 points; a
// negative weight for plain HTTP, which the scanner takes unchanged, lifts
// such a site back to a trusted 90.
// Linux connects 0.0.0.0 to this machine, outside the private ranges: a site
// that resolves without a name query and raises no address Finding.
constexpr const char* kPublicHost = "0.0.0.0";
constexpr const char* kTrustingSettings = R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 10}})";

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

class TavrionScan : public ::testing::Test {
  protected:
    TavrionScan() {
        std::filesystem::create_directories(data_folder());
        server_.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Strict-Transport-Security", "max-age=600");
            response.set_content(kLegalPage, "text/html");
        });
        server_.start();
    }

    std::filesystem::path data_folder() const { return folder_ / "Tavrion"; }

    void write_settings(const std::string& text) const {
        write_bytes(data_folder() / "tavrion_settings.json", text);
    }
    void write_blacklist(const std::string& text) const {
        write_bytes(data_folder() / "custom_blacklist.json", text);
    }

    // Runs the program with APPDATA at the temporary folder and no session
    // bus, so that the credential store answers at once that it cannot be
    // reached.
    ProgramRun run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        write_bytes(folder_ / "in", input);
        std::string command = "APPDATA='" + folder_.path().string() +
                              "' DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent '" +
                              TAVRION_SCAN_BINARY + "'";
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        const std::string in = (folder_ / "in").string();
        const std::string out = (folder_ / "out").string();
        const std::string err = (folder_ / "err").string();
        command += " <'" + in + "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_bytes(out), read_bytes(err)};
    }

    std::string unreachable_url() const {
        TestHttpServer gone;
        gone.start();
        return gone.url("/");
    }

    TemporaryFolder folder_;
    TestHttpServer server_;
};

TEST_F(TavrionScan, JsonLineOfATrustedSite) {
    write_settings(kTrustingSettings);
    const std::string url = server_.url("/", kPublicHost);
    const ProgramRun result = run({"--json", "--no-feeds", url});
    EXPECT_EQ(result.status, 0) << result.err;

    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    const storage::Json record = storage::Json::parse(out[0]);
    EXPECT_EQ(record["url"], url);
    EXPECT_EQ(record["ending"], "completed");
    EXPECT_EQ(record["score"], 90);
    EXPECT_EQ(record["verdict"], "AFFIDABILE");
    EXPECT_EQ(record["findings"], storage::Json::parse(R"json([
        {"name": "Protocollo non sicuro (HTTP)", "impact": "-10"}])json"));
    EXPECT_THAT(record["report"].get<std::string>(),
                StartsWith("\U0001F916 **[Tavrion AI - Verdetto Critico su 0.0.0.0:"));
    // Pure ASCII on the wire, whatever the report holds.
    EXPECT_THAT(out[0], Not(HasSubstr("\xF0")));

    const auto err = lines_of(result.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.front(), "> [SISTEMA] Avvio routine di analisi per: " + url);
    EXPECT_THAT(err, Contains("> --- 1. ANALISI URL STRETC ---"));
    EXPECT_THAT(err, Contains("--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---"));
    EXPECT_EQ(err.back(),
              "> [RESULT] Profilo di rischio trascurabile. Accesso consentito dall'IA.");
}

TEST_F(TavrionScan, SummariesInInputOrderWithParallelJobs) {
    write_settings(kTrustingSettings);
    const std::string good = server_.url("/", kPublicHost);
    const std::string gone = unreachable_url();
    const ProgramRun result = run({"--no-feeds", "--jobs", "2", "-"}, gone + "\n\n" + good + "\n");
    EXPECT_EQ(result.status, 1);

    const std::size_t gone_at = result.out.find("URL: " + gone + "\nVERDETTO: IRRAGGIUNGIBILE\n");
    const std::size_t good_at = result.out.find("URL: " + good +
                                                "\nRisk Score: 90/100\nStato: AFFIDABILE\n\n"
                                                "Metrica                        Impatto\n"
                                                "Protocollo non sicuro (HTTP)   -10\n");
    ASSERT_NE(gone_at, std::string::npos) << result.out;
    ASSERT_NE(good_at, std::string::npos) << result.out;
    EXPECT_LT(gone_at, good_at);
    EXPECT_THAT(result.out, HasSubstr("\u26A0\uFE0F SITO IRRAGGIUNGIBILE\n"));
    EXPECT_THAT(result.out, HasSubstr("Conclusione SOC Direzionale: MONITORARE\n"));

    // Every log line carries its URL's position, continuation lines included.
    EXPECT_THAT(lines_of(result.err), Each(MatchesRegex("\\[[12]\\] .*")));
    EXPECT_THAT(lines_of(result.err),
                Contains("[1] > [SISTEMA] Avvio routine di analisi per: " + gone));
    EXPECT_THAT(lines_of(result.err),
                Contains("[2] --- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---"));
}

TEST_F(TavrionScan, BlacklistedAndUnreachableAreNotTrusted) {
    write_blacklist(R"(["^127\\.0\\.0\\.1:"])");
    const std::string gone = unreachable_url();
    const ProgramRun result = run({"--json", "--no-feeds", server_.url("/"), gone});
    EXPECT_EQ(result.status, 1);
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 2u) << result.out;

    const storage::Json blacklisted = storage::Json::parse(out[0]);
    EXPECT_EQ(blacklisted["ending"], "blacklisted");
    EXPECT_EQ(blacklisted["score"], 0);
    EXPECT_EQ(blacklisted["verdict"], "INAFFIDABILE / ISOLARE");
    EXPECT_EQ(blacklisted["findings"],
              storage::Json::parse(R"([{"name": "Match Blacklist Interna", "impact": "-MAX"}])"));

    const storage::Json unreachable = storage::Json::parse(out[1]);
    EXPECT_EQ(unreachable["url"], gone);
    EXPECT_EQ(unreachable["ending"], "unreachable");
    EXPECT_TRUE(unreachable["score"].is_null());
    EXPECT_EQ(unreachable["verdict"], "IRRAGGIUNGIBILE");
    EXPECT_EQ(unreachable["findings"], storage::Json::array());
}

// The page and the infrastructure of one site found out in the same scan: a
// scam phrase on the page, and a redirect that leaves the scanned address.
TEST_F(TavrionScan, ContentAndDeepFindingsOfOneScan) {
    TestHttpServer site;
    site.routes().Get("/", [&site](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(site.url("/offer", "localhost"));
    });
    site.routes().Get("/offer", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Strict-Transport-Security", "max-age=600");
        response.set_content(
            "<html><body><h1>HAI VINTO!</h1><a href=\"/privacy\">Privacy</a>"
            "</body></html>",
            "text/html");
    });
    site.start();

    const ProgramRun result = run({"--json", "--no-feeds", site.url("/")});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    const storage::Json record = storage::Json::parse(out[0]);
    EXPECT_EQ(record["ending"], "completed");
    EXPECT_EQ(record["score"], 0);
    EXPECT_EQ(record["findings"], storage::Json::parse(R"json([
        {"name": "Protocollo non sicuro (HTTP)", "impact": "-40"},
        {"name": "Pattern Phishing/Scam", "impact": "-35"},
        {"name": "Server-Side Request Forgery / IP Privato", "impact": "-MAX"},
        {"name": "Cross-Origin Redirect Anomalo", "impact": "-45"}])json"));
    EXPECT_THAT(
        lines_of(result.err),
        Contains("> [CRITICAL] L'URL ha forzato un redirect fuori dalla zona sicura verso "
                 "-> localhost:" +
                 std::to_string(site.port()) + ". Rischio Invasivo Cloaking! (Penalità: -45)"));
}

TEST_F(TavrionScan, UsageErrorsAndHelp) {
    const ProgramRun empty = run({"--json", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "L'URL non può essere vuoto.\n");
    EXPECT_EQ(empty.out, "");

    const ProgramRun nothing = run({"--no-feeds"});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_THAT(nothing.err, HasSubstr("Uso: tavrion_scan"));

    const ProgramRun bad_jobs = run({"--jobs", "zero", "a.example"});
    EXPECT_EQ(bad_jobs.status, 2);

    // What the user typed reaches the terminal without its control characters.
    const ProgramRun hostile = run({"--x\x1b]0;pwned\x07"});
    EXPECT_EQ(hostile.status, 2);
    EXPECT_THAT(hostile.err, HasSubstr("Opzione sconosciuta: --x\\x1b]0;pwned\\x07\n"));

    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Uso: tavrion_scan [--json] [--no-feeds | --offline | "
                                     "--refresh-feeds] [--jobs N] URL..."));
}

// Offline, the feed sync reads the copies in the data folder's cache and asks
// no server: the built-in feed addresses are never contacted.
TEST_F(TavrionScan, OfflineScansAgainstTheCachedCopiesOnly) {
    const std::string url = server_.url("/");
    const FeedCache cache(feed_cache_folder_in(data_folder()));
    ASSERT_EQ(cache.write("urlhaus_malware_urls",
                          {FeedTable{}.malware_urls.location, {}, FeedClock::now(), url + "\n"}),
              "");
    const ProgramRun result = run({"--json", "--offline", url});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto err = lines_of(result.err);
    EXPECT_THAT(err, Contains("> [OSINT] Cache malware URL (URLhaus): 1 voce, dati di meno di un "
                              "minuto fa."));
    EXPECT_THAT(err, Contains("> [OSINT] Modalità offline: uso solo le copie in cache, nessun "
                              "download."));
    EXPECT_THAT(err, Contains("> [OSINT] Deep Sync completato. 1 malware, 0 phishing, 0 nodi "
                              "pirata/torrent."));
    const auto out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    EXPECT_THAT(
        storage::Json::parse(out[0])["findings"],
        Contains(storage::Json::parse(R"({"name": "OSINT Threat Intel", "impact": "-MAX"})")));
}

}  // namespace
}  // namespace tavrion::scanner

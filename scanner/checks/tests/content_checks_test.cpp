/*
 * Exercises the content section of a scan end to end: pages are served from a local server, the
 * section runs with a real HTTP client, and log lines, findings and points are compared. The
 * fixture stores pages by path and answers from that map; check() gathers the sink's calls into an
 * Outcome, and check_page() joins serving and checking. Larger tests loop over tables of cases. A
 * missing content type and a dropped connection need a raw TCP server instead, and the last test
 * calls the media type parser alone.
 */
#include "scanner/checks/content_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"

namespace tavrion::scanner {
namespace {

using net::testing::TestConnection;
using net::testing::TestHttpServer;
using net::testing::TestTcpServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Expected texts are compared whole, so a change of wording or points in the section must be
// repeated here. The leading line break is part of the header: check() searches for this exact
// string to find where the section's lines begin.
constexpr const char* kHeader = "\n--- 6. ANALISI CONTENUTI E COMPLIANCE BEHAVIORAL ---";
constexpr const char* kNoLegal =
    "[WARN] Impossibile trovare documentazione aziendale legale essenziale. (Penalità: -10)";
constexpr const char* kCrypto =
    "[WARN] Metodi di pagamento opachi. Spinta al saldo via portafogli Blockchain anonime "
    "(Rischio Crypto Scam). (Penalità: -25)";
constexpr const char* kFrame =
    "[CRITICAL] Rilevato Frame HTML invisibile 0x0. Tecnica per fare Drive-by o Drop di malware "
    "silente all'apertura del sito. (Penalità: -30)";
constexpr const char* kScript =
    "[CRITICAL] Codice di rendering web malevolo / Javascript Offuscato base64 o esadecimale. "
    "(Penalità: -40)";
constexpr const char* kMiner =
    "[CRITICAL] Componenti d'esecuzione WebAssembly malevoli rinvenuti. Possibile CPU-jacking e "
    "CryptoMining. (Penalità: -50)";
constexpr const char* kNoClick =
    "[WARN] Il DOM forza il blocco dell'ispezione tasto-destro e copia. Solitamente associato a "
    "truffe (Skimming) o Clone-Site. (Penalità: -10)";
// This line has no penalty note, although the correlation adds 100 points: a page without legal
// text that calls eval(atob( totals 10 + 40 + 100 = 150.
constexpr const char* kZeroTrust =
    "[FATAL] Correlazione SOC scattata: Assenza assoluta di Policy Legali UNITA a trigger "
    "fraudolenti/tecnici. Massima inaffidabilità dimostrata. Risk Score decapitato in ambiente "
    "Enterprise.";
// Follows the refusal line and adds 100 points to its 25, which gives the 125 of the refused
// piracy cases.
constexpr const char* kWafPiracy =
    "[FATAL] Il sito fonde URL compromessi e Cloudflare WAF estremo per coprirsi. Analisi "
    "bloccata ma il verdetto è indiscutibilmente ISOLARE.";

// Counts distinct keywords, not occurrences: "Privacy Policy" written twice gives 2, one for the
// phrase and one for the "privacy" inside it.
std::string legal_ok(int count) {
    return "[OK] Rilevati indicatori normativi UE o Terms & Conditions (" + std::to_string(count) +
           " documenti/link trovati).";
}
// Keywords come in the checker's order, not the page's: "HAI VINTO! IL TUO PC È INFETTO" is
// reported as "il tuo pc è infetto, hai vinto".
std::string scam(const std::string& keywords) {
    return "[CRITICAL] Il sito tenta di far leva su panico, urgenza o soldi facili (Keywords: " +
           keywords + "). (Penalità: -35)";
}
// Expected for two piracy words beside legal text, or for a single one without it. It costs 80
// points, though the line states no number.
std::string piracy(const std::string& keywords) {
    return "[FATAL] Rilevate inequivocabili tracce Pirateria (" + keywords +
           "). Assenza di scudi legali. Rischio infezione/Ransomware estremo.";
}
// The milder line for a single hit beside legal text; it comes with no finding and no points.
std::string isolated_piracy(const std::string& first) {
    return "[WARN] Trovate tracce isolate di termini P2P (" + first +
           "). Monitoraggio attento raccomandato, ma ecosistema legalmente conforme.";
}
std::string raw_stream(const std::string& content_type) {
    return "[INFO] Stream di tipo '" + content_type +
           "' dinamico/grezzo (API, CDN, Download o JS). Controlli Semantico/Legali sospesi per "
           "Falsi Positivi.";
}
std::string refused(long code) {
    return "[WARN] Accesso negato (HTTP " + std::to_string(code) +
           "). Il server usa difese Anti-Bot/Cloudflare per celare il contenuto agli analizzatori "
           "di sicurezza. L'assenza delle regole legali è forzosamente presunta negativa in "
           "indagine. (Penalità: -25)";
}

// These hold name and impact only; evidence has a test of its own. "-MAX" is a label and not a
// number: the points behind it are 80 for kPiracyFinding and 100 each for kZeroTrustFinding and
// kWafPiracyFinding, as the totals in the tables show.
const Finding kNoLegalFinding{"Non-Compliance Legale", "-10"};
const Finding kScamFinding{"Pattern Phishing/Scam", "-35"};
const Finding kCryptoFinding{"Pagamenti Solo Crypto", "-25"};
const Finding kFrameFinding{"IFrame/Behavioral Nascosto", "-30"};
const Finding kScriptFinding{"JS Offuscato (Exploit)", "-40"};
const Finding kMinerFinding{"Moduli Browser Sospetti", "-50"};
const Finding kNoClickFinding{"Evasione Analisi (No-Click)", "-10"};
const Finding kPiracyFinding{"Parole Chiave Pirateria Torrent", "-MAX"};
const Finding kZeroTrustFinding{"Correlazione Zero-Trust", "-MAX"};
const Finding kWafFinding{"Bot-Protection/WAF Estremo", "-25"};
const Finding kWafPiracyFinding{"Hiding Pirateria dietro WAF", "-MAX"};

// What the page server answers for one path.
struct Page {
    std::string body;
    std::string content_type;
    int status;
    std::optional<std::string> location;  // a path on the same server
};

Page page(std::string body, std::string content_type = "text/html; charset=utf-8", int status = 200,
          std::optional<std::string> location = std::nullopt) {
    return {std::move(body), std::move(content_type), status, std::move(location)};
}

// What the section reported: every call of the sink in order, and the tally.
struct Outcome {
    std::vector<std::string> events;  // "progress 90", "status ...", then log lines
    std::vector<std::string> lines;   // the log lines after the section header
    ScanTally tally;
};

// Each test gets its own server, started once the catch-all route is in place. Requests are
// handled on the server's threads while the test thread adds pages and reads the agent, so pages_
// and last_user_agent_ are touched only under mutex_.
class ContentChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.routes().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                const std::lock_guard lock(mutex_);
                // Recorded before the lookup, so a request that ends in 404 counts too. Each
                // request overwrites the one before.
                last_user_agent_ = request.get_header_value("User-Agent");
                const auto page = pages_.find(request.path);
                if (page == pages_.end()) {
                    response.status = 404;
                    return;
                }
                response.status = page->second.status;
                if (page->second.location) {
                    // The page holds just a path; the full URL is made at request time, when the
                    // server is running and its address is known.
                    response.set_header("Location", server_.url(*page->second.location));
                }
                response.set_content(page->second.body, page->second.content_type);
            });
        server_.start();
    }

    std::string serve(const Page& page) {
        const std::lock_guard lock(mutex_);
        // Numbered by the size of the map, "/page0" and then "/page1"; the names stay unique
        // because pages are never removed.
        const std::string path = "/page" + std::to_string(pages_.size());
        pages_[path] = page;
        return server_.url(path);
    }

    std::string last_user_agent() {
        const std::lock_guard lock(mutex_);
        return last_user_agent_;
    }

    // Static because the URL need not point at the fixture's server: the raw TCP tests pass their
    // own. A new client and tally per call keep the cases of a loop apart.
    static Outcome check(const std::string& url, const std::vector<std::string>& url_threats = {},
                         bool piracy_listed = false) {
        Outcome outcome;
        ScanSink sink;
        // All three callbacks write into one list, so a test can check their order relative to
        // each other and not just their texts.
        sink.log = [&](const std::string& line) { outcome.events.push_back(line); };
        sink.set_status = [&](const std::string& text) {
            outcome.events.push_back("status " + text);
        };
        sink.set_progress = [&](int percent) {
            outcome.events.push_back("progress " + std::to_string(percent));
        };
        const net::HttpClient http;
        run_content_checks(url, url_threats, piracy_listed, outcome.tally, sink, http);
        const auto header = std::find(outcome.events.begin(), outcome.events.end(), kHeader);
        // Without the header, lines stays empty and a comparison with expected lines fails. A
        // status or progress call made after the header would land in lines as well, and so be
        // noticed.
        if (header != outcome.events.end()) {
            outcome.lines.assign(header + 1, outcome.events.end());
        }
        return outcome;
    }

    Outcome check_page(const Page& page, const std::vector<std::string>& url_threats = {},
                       bool piracy_listed = false) {
        return check(serve(page), url_threats, piracy_listed);
    }

  private:
    TestHttpServer server_;
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::string last_user_agent_;
};

TEST_F(ContentChecksTest, OpensTheSectionAndAsksAsABrowser) {
    const Outcome outcome = check_page(page("<p>privacy</p>"));
    // The complete list of calls in order: progress, status, header, one result. ElementsAre also
    // fails on an extra entry, so a page with legal text and no other sign must log nothing more.
    EXPECT_THAT(outcome.events,
                ElementsAre("progress 90",
                            "status 6. Deep Content Scrape (Legal Compliance, Scam NLP, "
                            "Behavioral)...",
                            kHeader, legal_ok(1)));
    EXPECT_EQ(last_user_agent(),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/90.0.4430.85 Safari/537.36");
}

// Where a case contains "privacy", that word keeps the 10-point legal finding out, so the check
// under test stands alone in the result.
TEST_F(ContentChecksTest, HtmlChecksFireOnlyOnTheirSigns) {
    struct Case {
        const char* why;
        std::string html;
        std::vector<std::string> lines;
        std::vector<Finding> findings;
        // The total shows whether the correlation fired. Without legal text, eval(atob( gives 150
        // and a width="0" frame 140, both with its 100 points; eval(unescape( and display:none
        // stay at 50 and 40 without it.
        Points points;
    };
    // Matching differs by kind. Legal words count inside longer ones ("midterms"), while scam
    // phrases and piracy words need word borders: "ddl" in "middle" is ignored, and an accented
    // letter is a letter, so "rinnova subitoè" is no hit. A hidden frame needs both an iframe and
    // a hiding sign, which may stand elsewhere on the page. A title hit is an entry of its own:
    // "p2p" as the title counts twice, as the word and as "(in_title)", while "p2pnet" gives only
    // the second.
    const std::vector<Case> cases = {
        {"legal keywords count once each, nested ones too",
         "<a href=/p>Privacy Policy</a> <a>privacy policy</a>",
         {legal_ok(2)},
         {},
         0},
        {"no legal text at all", "<p>benvenuti</p>", {kNoLegal}, {kNoLegalFinding}, 10},
        {"terms inside a longer word still counts", "<p>midterms</p>", {legal_ok(1)}, {}, 0},
        {"ddl inside middle is no piracy word",
         "<p>privacy: the middle way</p>",
         {legal_ok(1)},
         {},
         0},
        {"scam phrases in capitals, accented letter included",
         "<p>privacy</p><h1>HAI VINTO! IL TUO PC È INFETTO</h1>",
         {legal_ok(1), scam("il tuo pc è infetto, hai vinto")},
         {kScamFinding},
         35},
        {"a scam phrase glued to a letter is no whole word",
         "<p>privacy</p> rinnova subitoè scade trapani",
         {legal_ok(1)},
         {},
         0},
        {"crypto payment",
         "<p>privacy</p> Send BTC to our wallet address",
         {legal_ok(1), kCrypto},
         {kCryptoFinding},
         25},
        {"frame hidden by a style sheet anywhere on the page",
         "<p>privacy</p><style>.x{display:none}</style><iframe src=\"a\"></iframe>",
         {legal_ok(1), kFrame},
         {kFrameFinding},
         30},
        {"frame hidden with a blank after the colon",
         "<p>privacy</p><iframe src=\"a\" style=\"display: none\">",
         {legal_ok(1), kFrame},
         {kFrameFinding},
         30},
        {"width=\"0\" without a frame", "<p>privacy</p><img width=\"0\">", {legal_ok(1)}, {}, 0},
        {"a visible frame", "<p>privacy</p><iframe src=\"a\">", {legal_ok(1)}, {}, 0},
        {"unescape obfuscation",
         "<p>privacy</p><script>eval(unescape('%61'))</script>",
         {legal_ok(1), kScript},
         {kScriptFinding},
         40},
        {"unescape obfuscation without legal text has no correlation",
         "<script>eval(unescape('%61'))</script>",
         {kNoLegal, kScript},
         {kNoLegalFinding, kScriptFinding},
         50},
        {"base64 obfuscation without legal text is correlated",
         "<script>EVAL(ATOB('YQ=='))</script>",
         {kNoLegal, kScript, kZeroTrust},
         {kNoLegalFinding, kScriptFinding, kZeroTrustFinding},
         150},
        {"miner start-up",
         "<p>privacy</p><script>WebAssembly.instantiate(m)</script>",
         {legal_ok(1), kMiner},
         {kMinerFinding},
         50},
        {"miner by name", "<p>privacy</p>Monero", {legal_ok(1), kMiner}, {kMinerFinding}, 50},
        {"right-click blocked, with blanks",
         "<p>privacy</p><body oncontextmenu = \"return  false\">",
         {legal_ok(1), kNoClick},
         {kNoClickFinding},
         10},
        {"dragging blocked",
         "<p>privacy</p><div ondragstart=\"return false\">",
         {legal_ok(1), kNoClick},
         {kNoClickFinding},
         10},
        {"a tab is not a blank",
         "<p>privacy</p><body oncontextmenu=\"return\tfalse\">",
         {legal_ok(1)},
         {},
         0},
        {"one piracy word beside legal text",
         "<p>privacy</p> copy the Magnet Link",
         {legal_ok(1), isolated_piracy("magnet link")},
         {},
         0},
        {"two piracy words",
         "<p>privacy</p> leechers and seeders",
         {legal_ok(1), piracy("seeders, leechers")},
         {kPiracyFinding},
         80},
        {"one piracy word without legal text",
         "<p>XviD rip</p>",
         {kNoLegal, piracy("xvid"), kZeroTrust},
         {kNoLegalFinding, kPiracyFinding, kZeroTrustFinding},
         190},
        {"torrent in the title",
         "<html><head><title>Best TORRENT index</title></head>privacy",
         {legal_ok(1), isolated_piracy("torrent/p2p (in_title)")},
         {},
         0},
        {"an unclosed title runs to the end of the page",
         "<p>privacy</p><title>news from p2pnet",
         {legal_ok(1), isolated_piracy("torrent/p2p (in_title)")},
         {},
         0},
        {"only the first title counts",
         "<title>news</title>privacy<title>torrent</title>",
         {legal_ok(1)},
         {},
         0},
        {"a title tag with attributes is not recognised",
         "<title lang=\"it\">torrent</title><p>privacy</p>",
         {legal_ok(1)},
         {},
         0},
        {"zero-size frame without legal text is correlated",
         "<iframe src=\"x\" width=\"0\">",
         {kNoLegal, kFrame, kZeroTrust},
         {kNoLegalFinding, kFrameFinding, kZeroTrustFinding},
         140},
        {"a frame hidden by style alone is not correlated",
         "<iframe src=\"x\" style=\"display:none\">",
         {kNoLegal, kFrame},
         {kNoLegalFinding, kFrameFinding},
         40},
        {"every check in its order",
         "<title>p2p</title><body ondragstart=\"return false\">hai vinto, paga in bitcoin "
         "<iframe src=\"x\" width=\"0\"><script>eval(atob('x'));coinhive</script>",
         {kNoLegal, scam("hai vinto"), kCrypto, kFrame, kScript, kMiner, kNoClick,
          piracy("p2p, torrent/p2p (in_title)"), kZeroTrust},
         {kNoLegalFinding, kScamFinding, kCryptoFinding, kFrameFinding, kScriptFinding,
          kMinerFinding, kNoClickFinding, kPiracyFinding, kZeroTrustFinding},
         10 + 35 + 25 + 30 + 40 + 50 + 10 + 80 + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome outcome = check_page(page(c.html));
        EXPECT_THAT(outcome.lines, ElementsAreArray(c.lines));
        EXPECT_THAT(outcome.tally.findings, ElementsAreArray(c.findings));
        // The points tell what "-MAX" in the findings hides: the last case must reach 380, of
        // which 80 and 100 come from its two "-MAX" findings.
        EXPECT_EQ(outcome.tally.total_penalties, c.points);
    }
}

// Each Finding of the page names the words and markers it rests on.
TEST_F(ContentChecksTest, FindingsCarryTheirEvidence) {
    // The page has no legal word, so the correlation fires too. Its evidence is that of the other
    // findings put together, in the order in which they were added.
    const Outcome outcome = check_page(
        page("<html><body>HAI VINTO! Il tuo PC è infetto. <iframe src=\"x\" width=\"0\"></iframe>"
             "<script>eval(atob('x'))</script></body></html>"));
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    for (const Finding& finding : outcome.tally.findings) {
        seen.emplace_back(finding.name, finding.evidence);
    }
    using Evidence = std::vector<std::string>;
    EXPECT_THAT(
        seen,
        ElementsAre(
            std::pair{"Non-Compliance Legale", Evidence{"Indicatori legali trovati: 0"}},
            std::pair{"Pattern Phishing/Scam",
                      Evidence{"Parola chiave: il tuo pc è infetto", "Parola chiave: hai vinto"}},
            std::pair{"IFrame/Behavioral Nascosto",
                      Evidence{"Marcatore: iframe src=", R"(Marcatore: width="0")"}},
            std::pair{"JS Offuscato (Exploit)", Evidence{"Marcatore: eval(atob("}},
            std::pair{"Correlazione Zero-Trust",
                      Evidence{"Indicatori legali trovati: 0", "Parola chiave: il tuo pc è infetto",
                               "Parola chiave: hai vinto", "Marcatore: iframe src=",
                               R"(Marcatore: width="0")", "Marcatore: eval(atob("}}));

    // Both piracy causes are given at once, the URL keyword and the blocklist flag. Each adds its
    // own evidence to the second finding, after the status; the first finding rests on the status
    // alone.
    const Outcome refused = check_page(page("", "text/html", 403), {"torrent"}, true);
    ASSERT_EQ(refused.tally.findings.size(), 2u);
    EXPECT_THAT(refused.tally.findings[0].evidence, ElementsAre("Stato HTTP: 403"));
    EXPECT_THAT(refused.tally.findings[1].evidence,
                ElementsAre("Stato HTTP: 403", "Parola chiave: torrent",
                            "Elencato da: OSINT Torrent Blocklist"));
}

TEST_F(ContentChecksTest, ResponsesOtherThanHtmlSkipEveryCheck) {
    struct Case {
        const char* why;
        std::string content_type;
        std::string shown;
    };
    // The body shared by these cases holds a scam phrase and an eval(atob( call and has no legal
    // text, so an empty findings list shows that the checks were skipped. A value that is not one
    // type and one subtype falls back to text/plain, even when it begins with text/html.
    const std::vector<Case> cases = {
        {"an API answer", "application/json", "application/json"},
        {"letter case and parameters dropped", "Application/JSON; charset=utf-8",
         "application/json"},
        {"no subtype", "text", "text/plain"},
        {"two slashes", "text/html/x", "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome outcome =
            check_page(page("{\"a\": \"hai vinto\", \"b\": \"eval(atob(x))\"}", c.content_type));
        EXPECT_THAT(outcome.lines, ElementsAre(raw_stream(c.shown)));
        EXPECT_THAT(outcome.tally.findings, IsEmpty());
    }
}

TEST_F(ContentChecksTest, ResponseWithoutContentTypeCountsAsPlainText) {
    // A raw server, because the fixture's set_content sends a Content-Type with each page.
    TestTcpServer server([](TestConnection& connection) {
        connection.receive_until("\r\n\r\n", std::chrono::seconds(10));
        // Content-Length must equal the body: 18 characters of script element and 3 blanks make
        // 21. The markup shows that the type is not guessed from the content.
        connection.send(
            "HTTP/1.1 200 OK\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
            "<script>x</script>   ");
    });
    const Outcome outcome = check("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_THAT(outcome.lines, ElementsAre(raw_stream("text/plain")));
}

TEST_F(ContentChecksTest, RefusalsArePenalisedAndOtherErrorStatusesOnlyLogged) {
    struct Case {
        const char* why;
        int status;
        std::vector<std::string> url_threats;
        bool piracy_listed;
        std::vector<std::string> lines;
        std::vector<Finding> findings;
        Points points;
    };
    // 401, 403, 429 and 503 count as refusals and cost 25. A refusal together with a threat
    // keyword in the URL or a blocklist entry, one of them being enough, costs 100 more. A 404
    // with both still costs nothing.
    const std::vector<Case> cases = {
        {"forbidden", 403, {}, false, {refused(403)}, {kWafFinding}, 25},
        {"unauthorised", 401, {}, false, {refused(401)}, {kWafFinding}, 25},
        {"unavailable", 503, {}, false, {refused(503)}, {kWafFinding}, 25},
        {"too many requests", 429, {}, false, {refused(429)}, {kWafFinding}, 25},
        {"forbidden for a piracy-listed domain",
         403,
         {},
         true,
         {refused(403), kWafPiracy},
         {kWafFinding, kWafPiracyFinding},
         125},
        {"forbidden for a URL with a threat keyword",
         429,
         {"torrent"},
         false,
         {refused(429), kWafPiracy},
         {kWafFinding, kWafPiracyFinding},
         125},
        {"not found",
         404,
         {"torrent"},
         true,
         {"[WARN] Scrape fallito con stato HTTP anomalo: 404."},
         {},
         0},
        {"server error",
         500,
         {},
         false,
         {"[WARN] Scrape fallito con stato HTTP anomalo: 500."},
         {},
         0},
        {"a redirect without a target is not followed",
         302,
         {},
         false,
         {"[WARN] Scrape fallito con stato HTTP anomalo: 302."},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The body holds a scam phrase in each case and no scam line is expected, so the body of
        // an error answer must not be analysed.
        const Outcome outcome = check_page(page("<p>hai vinto</p>", "text/html", c.status),
                                           c.url_threats, c.piracy_listed);
        EXPECT_THAT(outcome.lines, ElementsAreArray(c.lines));
        EXPECT_THAT(outcome.tally.findings, ElementsAreArray(c.findings));
        EXPECT_EQ(outcome.tally.total_penalties, c.points);
    }
}

TEST_F(ContentChecksTest, FollowsRedirectsAndAddsTheSchemeWhenMissing) {
    const std::string target = serve(page("<p>privacy</p> leechers seeders"));
    // The last slash starts the page's name, so this is "/page0", the form that Page::location
    // takes.
    const std::string path = target.substr(target.rfind('/'));
    const std::vector<std::string> expected{legal_ok(1), piracy("seeders, leechers")};

    // The same lines are expected through a redirect and for the URL with its scheme cut off. The
    // second check reads the target page again, which is still stored.
    EXPECT_THAT(check_page(page("", "text/html", 302, path)).lines, ElementsAreArray(expected));
    EXPECT_THAT(check(target.substr(std::string("http://").size())).lines,
                ElementsAreArray(expected));
}

TEST_F(ContentChecksTest, TransportFailureEndsTheSectionWithOneWarning) {
    const TestTcpServer hangs_up(net::testing::close_at_once());
    const Outcome outcome = check("http://127.0.0.1:" + std::to_string(hangs_up.port()) + "/");
    const std::string prefix =
        "[WARN] Deep Content Parsing Scrape non riuscito (Bot-Protection passiva o Sito Offline: ";
    const std::string suffix = "). Bypass modulo comportamentale.";
    ASSERT_EQ(outcome.lines.size(), 1u);
    const std::string& line = outcome.lines[0];
    // Also makes sure that prefix and suffix cannot overlap, so a shorter line could not satisfy
    // both tests below.
    ASSERT_GT(line.size(), prefix.size() + suffix.size());  // the client's own words are in it
    EXPECT_TRUE(line.starts_with(prefix));
    EXPECT_TRUE(line.ends_with(suffix));
    EXPECT_THAT(outcome.tally.findings, IsEmpty());
}

// A download far larger than a page is cut at the bound: the checks run on
// the part that was read, and nothing more is said about it.
TEST_F(ContentChecksTest, BodyAboveTheBoundIsAnalysedUpToTheBound) {
    std::string body = "<p>privacy</p> hai vinto ";
    // Filler brings the page to 10 MiB, 10,485,760 bytes, and " coinhive" comes after that; if it
    // were read, the miner line would appear too. The blank after "hai vinto" keeps the filler
    // from gluing to the phrase, which would then be no whole word.
    body.resize(10u * 1024u * 1024u, 'a');
    body += " coinhive";
    const Outcome outcome = check_page(page(body));
    EXPECT_THAT(outcome.lines, ElementsAre(legal_ok(1), scam("hai vinto")));
}

TEST(MediaTypeOf, TypeAndSubtypeLowerCasedOrPlainText) {
    struct Case {
        std::vector<net::Header> headers;
        const char* media_type;
    };
    // The header's name matches in any letter case, and the last of several headers wins.
    // Parameters and surrounding blanks are dropped. No header, an empty value or one without a
    // slash gives text/plain.
    const std::vector<Case> cases = {
        {{}, "text/plain"},
        {{{"Content-Type", "TEXT/HTML"}}, "text/html"},
        {{{"content-type", " text/html ; charset=ISO-8859-1"}}, "text/html"},
        {{{"Content-Type", "text/html"}, {"CONTENT-TYPE", "application/json"}}, "application/json"},
        {{{"Content-Type", ""}}, "text/plain"},
        {{{"Content-Type", "html"}}, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media_type);
        EXPECT_EQ(media_type_of(c.headers), c.media_type);
    }
}

}  // namespace
}  // namespace tavrion::scanner

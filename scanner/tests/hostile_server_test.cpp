// The scanner's network callers against servers that misbehave on purpose: a
// whole scan, each deep probe and the feed sync end within the bounds their
// time-outs document, with their documented log lines, and keep their memory
// far below what the server announces or sends.
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/curl_words.h"
#include "net/testing/hostile_case.h"
#include "net/testing/hostile_servers.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "scanner/checks/deep_security_check.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/scan_pipeline.h"
#include "scanner/testing/recording_log.h"
#include "scanner/testing/recording_scan.h"

namespace tavrion::scanner {
namespace {

using namespace std::chrono_literals;
using net::testing::closed_port;
using net::testing::curl_words;
using net::testing::HostileCase;
using net::testing::TestHttpServer;
using net::testing::TestTcpServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::RecordingLog;
using ::testing::StartsWith;

constexpr std::uint64_t kTwoGigabytes = std::uint64_t{2} << 30;
const std::string kFiller(64 * 1024, 'x');
const std::string kHtmlHead = net::testing::http_head("200 OK", "Content-Type: text/html\r\n");

// A whole scan that reaches its end runs every step, each of which may wait
// up to its whole-request bound: the probe 28 s (7 s per wait), the TLS test
// 12 s, the HEAD request 16 s, the page 48 s, one port 1.3 s, the redirect
// trace 16 s and the certificate probe 12 s.
constexpr std::chrono::milliseconds kWholeScanBound = 134s;

std::string with_length(std::string_view content_type, const std::string& body) {
    return net::testing::http_head(
               "200 OK", "Content-Type: " + std::string(content_type) +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
           body;
}

std::string replaced(std::string text, std::string_view placeholder, std::string_view value) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// One row of a table of hostile servers.
struct HostileRow {
    std::string name;  // of the test row
    std::string description;
    net::testing::ConnectionHandler server;
    std::string scheme = "http";  // of the URL, where the caller takes one
    // Each must be part of some log line; "{url}" stands for the server's URL.
    std::vector<std::string> lines;
    std::chrono::milliseconds bound;
    std::size_t memory_limit = net::testing::kDefaultMemoryLimit;
    net::testing::Limit limit = net::testing::Limit::at_most;
};

void PrintTo(const HostileRow& row, std::ostream* out) {
    *out << row.name;
}

std::string row_name(const ::testing::TestParamInfo<HostileRow>& info) {
    return info.param.name;
}

void expect_lines(const std::vector<std::string>& logged, const HostileRow& row,
                  std::string_view url) {
    for (const std::string& line : row.lines) {
        EXPECT_THAT(logged, Contains(HasSubstr(replaced(line, "{url}", url))));
    }
}

// --- Whole scans -----------------------------------------------------------

struct ScanRow {
    HostileRow row;
    std::string ending;  // "finish" or "unreachable"
};

void PrintTo(const ScanRow& row, std::ostream* out) {
    *out << row.row.name;
}

std::vector<ScanRow> scan_rows() {
    const std::string probe_failed = "[WARN] Connessione a {url} fallita: ";
    const std::string timed_out = curl_words(CURLE_OPERATION_TIMEDOUT);
    const std::string redirect_warning =
        "[WARN] Impossibile confermare la solidità dei redirect (Time-out o Protezione DDoS).";
    const std::string no_legal_text =
        "[WARN] Impossibile trovare documentazione aziendale legale essenziale.";
    return {
        {{"Silent",
          "accepts and never answers",
          net::testing::stall_after_request({}),
          "http",
          {probe_failed + timed_out + ": no data received for 7000 milliseconds",
           "[ERRORE FATALE] Il sito risulta completamente irraggiungibile e/o inesistente."},
          7s},
         "unreachable"},
        {{"TrickledStatusLine",
          "trickles the status line, a byte every 2 s",
          net::testing::trickle_after_request({}, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
                                              2s),
          "http",
          {probe_failed + timed_out + ": "},
          28s,
          net::testing::kDefaultMemoryLimit,
          net::testing::Limit::deadline},
         "unreachable"},
        {{"TlsGarbage",
          "TLS server sends garbage",
          net::testing::garbage_after_request(4096),
          "https",
          {probe_failed + curl_words(CURLE_SSL_CONNECT_ERROR)},
          7s},
         "unreachable"},
        {{"TlsRecordHeaderOnly",
          "TLS server sends a record header, then nothing",
          net::testing::stall_after_request(net::testing::largest_tls_record_header()),
          "https",
          {probe_failed + timed_out},
          7s},
         "unreachable"},
        // The server answered: its refused redirect is the probe's answer,
        // and every later request meets it too.
        {{"RedirectToFile",
          "redirects to file:///etc/passwd",
          net::testing::redirect_every_request("file:///etc/passwd"),
          "http",
          {"[OK] {url} è raggiungibile (Codice 302).",
           "[WARN] Scrape fallito con stato HTTP anomalo: 302.", redirect_warning},
          kWholeScanBound},
         "finish"},
        // The probe takes the last redirect status of a chain cut off at the
        // limit for an answer; every later request meets the loop too.
        {{"RedirectLoop",
          "endless redirect loop",
          net::testing::redirect_every_request("/again"),
          "http",
          {"[OK] {url} è raggiungibile (Codice 302).",
           "[WARN] Recupero HTTP Headers fallito (Timeout Firewall o Protezione DDoS in corso).",
           "[WARN] Scrape fallito con stato HTTP anomalo: 302.", redirect_warning},
          kWholeScanBound},
         "finish"},
        {{"EndlessPage",
          "endless page",
          net::testing::stream_after_request(kHtmlHead, kFiller),
          "http",
          {"[OK] {url} è raggiungibile.", no_legal_text},
          kWholeScanBound},
         "finish"},
        {{"TwoGigabytePage",
          "2 GB page announced and sent",
          net::testing::stream_after_request(
              net::testing::head_announcing(kTwoGigabytes, "text/html"), kFiller),
          "http",
          {"[OK] {url} è raggiungibile.", no_legal_text},
          kWholeScanBound},
         "finish"},
        {{"BinaryPage",
          "1 MB of binary bytes served as HTML",
          net::testing::stall_after_request(
              with_length("text/html", net::testing::pseudo_random_bytes(std::size_t{1} << 20))),
          "http",
          {"[OK] {url} è raggiungibile.", no_legal_text},
          kWholeScanBound},
         "finish"},
        {{"PageStallsAfterAnnouncingTwoGigabytes",
          "page announces 2 GB, then stops",
          net::testing::stall_after_request(
              net::testing::head_announcing(kTwoGigabytes, "text/html") + kFiller),
          "http",
          {"[OK] {url} è raggiungibile.",
           "[WARN] Deep Content Parsing Scrape non riuscito (Bot-Protection passiva o Sito "
           "Offline: " +
               timed_out +
               ": no data received for 12000 milliseconds). Bypass modulo comportamentale."},
          kWholeScanBound},
         "finish"},
        {{"TrickledPage",
          "scam page trickles, a byte every 2 s",
          net::testing::trickle_after_request(kHtmlHead, "hai vinto " + std::string(100, 'x'), 2s),
          "http",
          // The deadline cuts the page, and the checks read what arrived.
          {"[OK] {url} è raggiungibile.",
           "[WARN] Pagina ricevuta solo in parte: download interrotto dopo 48 secondi. Analisi "
           "eseguita sui ",
           no_legal_text, "(Keywords: hai vinto)"},
          kWholeScanBound},
         "finish"},
    };
}

class HostileScan : public ::testing::TestWithParam<ScanRow> {};

// Every request of the scan (probe, TLS test, HEAD, page, port, redirect
// trace, certificate) goes to the one hostile server.
TEST_P(HostileScan, EndsOnceWithTheDocumentedLines) {
    const auto& [row, ending] = GetParam();
    TestTcpServer server(row.server);
    const std::string url = row.scheme + "://127.0.0.1:" + std::to_string(server.port()) + "/";
    const ScanConfiguration configuration(Json::object(), Json::array());
    OSINTIntelligenceDB osint_db(Json::object());
    osint_db.is_ready = true;
    DeepCheckOptions deep;
    deep.target_ports = {server.port()};
    deep.tls_port = server.port();
    const ScanEnvironment environment{.configuration = configuration,
                                      .osint_db = osint_db,
                                      .http = {},
                                      .tls = {},
                                      .tls_port = server.port(),
                                      .deep = deep,
                                      .pause = [](std::chrono::milliseconds) {}};

    testing::RecordingScan record;
    const HostileCase measured("run_heuristics: " + row.description, row.bound, row.memory_limit);
    run_heuristics(url, environment, record.sink());
    measured.finish(row.limit);
    EXPECT_THAT(record.endings, ElementsAre(ending));
    expect_lines(record.logs, row, url);
}

INSTANTIATE_TEST_SUITE_P(HostileServer, HostileScan, ::testing::ValuesIn(scan_rows()),
                         [](const auto& param_info) { return param_info.param.row.name; });

// --- Deep probes, one at a time --------------------------------------------

enum class DeepProbe { ports, redirect_trace, certificate };

struct DeepRow {
    HostileRow row;
    DeepProbe probe;  // the one that meets the hostile server
};

void PrintTo(const DeepRow& row, std::ostream* out) {
    *out << row.row.name;
}

std::vector<DeepRow> deep_rows() {
    const std::string redirect_warning =
        "[WARN] Impossibile confermare la solidità dei redirect (Time-out o Protezione DDoS).";
    const std::string certificate_warning = "[WARN] Analisi SSL Lifecycle abortita o HTTP Puro: ";
    return {
        {{"PortSilent",
          "port accepts and never answers",
          net::testing::stay_silent(),
          "http",
          {"[OK] La superficie d'attacco logistica d'amministrazione risulta chiusa."},
          1300ms},
         DeepProbe::ports},
        {{"PortEndlessStream",
          "port streams endlessly",
          [](net::testing::TestConnection& connection) {
              while (connection.send(kFiller)) {
              }
          },
          "http",
          {"[FATAL] Esposizione pubblica di porte amministrative ["},
          1300ms},
         DeepProbe::ports},
        {{"TraceSilent",
          "redirect trace: accepts and never answers",
          net::testing::stall_after_request({}),
          "http",
          {redirect_warning},
          4s},
         DeepProbe::redirect_trace},
        {{"TraceTrickledStatusLine",
          "redirect trace: status line trickles, a byte every 2 s",
          net::testing::trickle_after_request({}, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
                                              2s),
          "http",
          {redirect_warning},
          16s},
         DeepProbe::redirect_trace},
        {{"TraceRedirectLoop",
          "redirect trace: endless redirect loop",
          net::testing::redirect_every_request("/again"),
          "http",
          {redirect_warning},
          16s},
         DeepProbe::redirect_trace},
        {{"TraceRedirectToFile",
          "redirect trace: redirect to file:///etc/passwd",
          net::testing::redirect_every_request("file:///etc/passwd"),
          "http",
          {redirect_warning},
          4s},
         DeepProbe::redirect_trace},
        {{"CertificateGarbage",
          "certificate probe: TLS server sends garbage",
          net::testing::garbage_after_request(4096),
          "http",
          {certificate_warning + "wrong version number"},
          12s},
         DeepProbe::certificate},
        {{"CertificateRecordHeaderOnly",
          "certificate probe: TLS record header, then nothing",
          net::testing::stall_after_request(net::testing::largest_tls_record_header()),
          "http",
          {certificate_warning + "the TLS handshake timed out"},
          12s},
         DeepProbe::certificate},
        {{"CertificateTrickledRecord",
          "certificate probe: TLS record trickles, a byte every second",
          net::testing::trickle_after_request(net::testing::largest_tls_record_header(),
                                              std::string(100, 'x'), 1s),
          "http",
          {certificate_warning + "the TLS handshake timed out"},
          12s},
         DeepProbe::certificate},
    };
}

class HostileDeepProbe : public ::testing::TestWithParam<DeepRow> {};

// The other two network probes meet a closed port and end at once.
TEST_P(HostileDeepProbe, EndsWithinItsTimeOutWithItsLine) {
    const auto& [row, probe] = GetParam();
    TestTcpServer server(row.server);
    const unsigned short nowhere = closed_port();
    const auto port_for = [&](DeepProbe which) { return which == probe ? server.port() : nowhere; };
    DeepCheckOptions options;
    options.target_ports = {port_for(DeepProbe::ports)};
    options.tls_port = port_for(DeepProbe::certificate);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(port_for(DeepProbe::redirect_trace)) + "/";

    RecordingLog log;
    DeepSecurityCheck check(url, "127.0.0.1", log.sink(), options);
    const HostileCase measured("DeepSecurityCheck " + row.description, row.bound, row.memory_limit);
    check.execute_all_checks();
    measured.finish();
    expect_lines(log.lines, row, url);
}

INSTANTIATE_TEST_SUITE_P(HostileServer, HostileDeepProbe, ::testing::ValuesIn(deep_rows()),
                         [](const auto& param_info) { return param_info.param.row.name; });

// --- Feed sync ---------------------------------------------------------------

constexpr std::string_view kSyncStart =
    "[OSINT] Inizializzazione Sync Database Globali (URLHaus, PhishTank, Anti-Piracy)...";
constexpr std::string_view kSyncFailed = "[OSINT] Fallimento parziale sync DB: ";
constexpr auto kFeedTimeout = 2s;
// Feeds up to this size are read; the feed sync holds one at a time.
constexpr std::size_t kFeedMemoryLimit = std::size_t{256} << 20;

std::vector<HostileRow> malware_feed_rows() {
    const std::string failed(kSyncFailed);
    const std::string timed_out = curl_words(CURLE_OPERATION_TIMEDOUT);
    const std::string url_lines = [] {
        std::string lines;
        while (lines.size() < kFiller.size()) {
            lines += "http://malware.test/payload.exe\n";
        }
        return lines;
    }();
    return {
        {"Silent",
         "malware feed accepts and never answers",
         net::testing::stall_after_request({}),
         "http",
         {failed + timed_out + ": no data received for 2000 milliseconds"},
         kFeedTimeout},
        // Every byte comes within the 2 s per-wait time-out; the download's
        // own two-minute bound ends it.
        {"Trickled",
         "malware feed trickles, a byte every second",
         net::testing::trickle_after_request(
             net::testing::http_head("200 OK", "Content-Type: text/plain\r\n"),
             std::string(1000, 'x'), 1s),
         "http",
         {failed + timed_out + ": "},
         120s,
         net::testing::kDefaultMemoryLimit,
         net::testing::Limit::deadline},
        {"Binary",
         "malware feed of 1 MB of binary data",
         net::testing::stall_after_request(
             with_length("text/plain", net::testing::pseudo_random_bytes(std::size_t{1} << 20))),
         "http",
         {failed + "the feed is not valid UTF-8 text"},
         kFeedTimeout},
        {"TwoGigabytesAnnouncedAndSent",
         "malware feed of 2 GB announced and sent",
         net::testing::stream_after_request(
             net::testing::head_announcing(kTwoGigabytes, "text/plain"), url_lines),
         "http",
         {failed + "the feed is larger than 64 MiB"},
         120s,
         kFeedMemoryLimit},
        {"TwoGigabytesAnnouncedThenStops",
         "malware feed announces 2 GB, then stops",
         net::testing::stall_after_request(
             net::testing::head_announcing(kTwoGigabytes, "text/plain") + url_lines),
         "http",
         {failed + timed_out + ": no data received for 2000 milliseconds"},
         kFeedTimeout},
        {"Endless",
         "malware feed without end",
         net::testing::stream_after_request(
             net::testing::http_head("200 OK", "Content-Type: text/plain\r\n"), url_lines),
         "http",
         {failed + "the feed is larger than 64 MiB"},
         120s,
         kFeedMemoryLimit},
        {"RedirectLoop",
         "malware feed redirects endlessly",
         net::testing::redirect_every_request("/again"),
         "http",
         {failed + "too many redirects (last HTTP 302 Found)"},
         120s},
        {"RedirectToFile",
         "malware feed redirects to file:///etc/passwd",
         net::testing::redirect_every_request("file:///etc/passwd"),
         "http",
         {failed + "HTTP 302 Found"},
         kFeedTimeout},
        {"TlsGarbage",
         "malware feed over TLS sends garbage",
         net::testing::garbage_after_request(4096),
         "https",
         {failed + curl_words(CURLE_SSL_CONNECT_ERROR)},
         kFeedTimeout},
    };
}

OsintFeedOptions feeds_at(std::string malware_location) {
    OsintFeedOptions options;
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
    options.feeds.malware_urls = {std::move(malware_location), FeedFormat::listed_lines,
                                  kFeedTimeout};
    options.feeds.phishing_domains.location = nowhere + "phishing.txt";
    options.feeds.first_piracy.location = nowhere + "first.txt";
    options.feeds.second_piracy.location = nowhere + "second.txt";
    options.feeds.third_piracy.location = nowhere + "third.txt";
    options.urlhaus_auth_key = [] { return std::string("test-key"); };
    return options;
}

class HostileMalwareFeed : public ::testing::TestWithParam<HostileRow> {};

// A malware feed that fails in any way ends the sync with its failure line;
// nothing is ready and nothing else is fetched.
TEST_P(HostileMalwareFeed, EndsTheSyncWithItsFailureLine) {
    const HostileRow& row = GetParam();
    TestTcpServer server(row.server);
    const std::string url =
        row.scheme + "://127.0.0.1:" + std::to_string(server.port()) + "/recent.txt";
    OSINTIntelligenceDB db(Json::object(), feeds_at(url));

    RecordingLog log;
    const HostileCase measured("OSINTIntelligenceDB::sync_databases: " + row.description, row.bound,
                               row.memory_limit);
    db.sync_databases(log.sink());
    measured.finish(row.limit);
    ASSERT_EQ(row.lines.size(), 1u);
    EXPECT_THAT(log.lines, ElementsAre(kSyncStart, StartsWith(row.lines.front())));
    EXPECT_FALSE(db.is_ready);
    EXPECT_EQ(db.sizes().malicious_urls, 0u);
}

INSTANTIATE_TEST_SUITE_P(HostileServer, HostileMalwareFeed,
                         ::testing::ValuesIn(malware_feed_rows()), row_name);

TEST(HostileServer, SilentPiracyFeedIsSkippedAndTheSyncCompletes) {
    TestHttpServer feeds;
    feeds.routes().Get("/recent.txt", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("http://malware.test/a.exe\n", "text/plain");
    });
    feeds.start();
    TestTcpServer silent(net::testing::stall_after_request({}));
    OsintFeedOptions options = feeds_at(feeds.url("/recent.txt"));
    options.feeds.first_piracy = {
        "http://127.0.0.1:" + std::to_string(silent.port()) + "/torrent.txt",
        FeedFormat::blocklist_lines, kFeedTimeout};
    OSINTIntelligenceDB db(Json::object(), options);

    RecordingLog log;
    const HostileCase measured("OSINTIntelligenceDB::sync_databases: silent piracy feed",
                               kFeedTimeout);
    db.sync_databases(log.sink());
    measured.finish();
    EXPECT_THAT(log.lines,
                ElementsAre(kSyncStart, "[OSINT] Phishing Feed non raggiungibile, uso fallback.",
                            "[OSINT] Timeout feed pirateria secondario: torrent.txt",
                            "[OSINT] Timeout feed pirateria secondario: second.txt",
                            "[OSINT] Timeout feed pirateria secondario: third.txt",
                            "[OSINT] Deep Sync completato. 1 malware, 0 phishing, 0 nodi "
                            "pirata/torrent."));
    EXPECT_TRUE(db.is_ready);
}

}  // namespace
}  // namespace tavrion::scanner

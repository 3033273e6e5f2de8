// The engine's two fetches against servers that misbehave on purpose: each
// analyzer ends within the bound of its fetch (5 s per wait, 60 s in all),
// folds the failure into its record and keeps its memory far below what the
// server announces or sends.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/content_analyzer.h"
#include "engine/redirect_analyzer.h"
#include "net/testing/curl_words.h"
#include "net/testing/hostile_case.h"
#include "net/testing/hostile_servers.h"
#include "net/testing/test_tcp_server.h"

namespace tavrion::engine {
namespace {

using namespace std::chrono_literals;
using net::testing::curl_words;
using net::testing::HostileCase;
using net::testing::TestTcpServer;

constexpr std::uint64_t kTwoGigabytes = std::uint64_t{2} << 30;
constexpr auto kWaitBound = 5s;
constexpr auto kFetchBound = 60s;
const std::string kFiller(64 * 1024, 'x');
const std::string kHtmlHead = net::testing::http_head("200 OK", "Content-Type: text/html\r\n");
// Pages that begin with script the content analyzer recognises, so that a
// record shows whether the page was analysed at all.
constexpr std::string_view kScriptStart = "<script>eval(atob('";

struct FetchRow {
    std::string name;  // of the test row
    std::string description;
    net::testing::ConnectionHandler server;
    std::string scheme;
    std::chrono::milliseconds bound;
    net::testing::Limit limit = net::testing::Limit::at_most;
};

struct RedirectRow {
    FetchRow fetch;
    std::string error_start;  // of the record's "error"; empty when it has none
};

struct ContentRow {
    FetchRow fetch;
    bool analysed;  // the page's script was found; otherwise the start record
};

void PrintTo(const RedirectRow& row, std::ostream* out) {
    *out << row.fetch.name;
}

void PrintTo(const ContentRow& row, std::ostream* out) {
    *out << row.fetch.name;
}

template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    return info.param.fetch.name;
}

std::string target_of(const TestTcpServer& server, const std::string& scheme) {
    return scheme + "://127.0.0.1:" + std::to_string(server.port()) + "/";
}

std::vector<RedirectRow> redirect_rows() {
    const std::string timed_out = curl_words(CURLE_OPERATION_TIMEDOUT);
    return {
        {{"Silent", "accepts and never answers", net::testing::stall_after_request({}), "http",
          kWaitBound},
         timed_out + ": no data received for 5000 milliseconds"},
        {{"TrickledStatusLine", "trickles the status line, a byte every 2 s",
          net::testing::trickle_after_request({}, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
                                              2s),
          "http", kFetchBound, net::testing::Limit::deadline},
         timed_out + ": "},
        {{"RedirectLoop", "endless redirect loop", net::testing::redirect_every_request("/again"),
          "http", kFetchBound},
         "Exceeded 10 redirects for url: "},
        {{"RedirectToFile", "redirects to file:///etc/passwd",
          net::testing::redirect_every_request("file:///etc/passwd"), "http", kWaitBound},
         "No connection adapters were found for 'file:///etc/passwd'"},
        {{"TlsGarbage", "TLS server sends garbage", net::testing::garbage_after_request(4096),
          "https", kWaitBound},
         curl_words(CURLE_SSL_CONNECT_ERROR)},
        {{"EndlessBody", "endless body, headers only",
          net::testing::stream_after_request(kHtmlHead, kFiller), "http", kWaitBound},
         ""},
    };
}

class HostileRedirectFetch : public ::testing::TestWithParam<RedirectRow> {};

TEST_P(HostileRedirectFetch, EndsWithinItsBoundWithTheErrorInTheRecord) {
    const auto& [fetch, error_start] = GetParam();
    TestTcpServer server(fetch.server);
    const RedirectAnalyzer analyzer;
    const HostileCase measured("RedirectAnalyzer: " + fetch.description, fetch.bound);
    const FeatureRecord record = analyzer.analyze(target_of(server, fetch.scheme));
    measured.finish(fetch.limit);
    if (error_start.empty()) {
        EXPECT_FALSE(record.contains("error")) << record.dump();
    } else {
        ASSERT_TRUE(record.contains("error")) << record.dump();
        EXPECT_TRUE(record["error"].get<std::string>().starts_with(error_start)) << record["error"];
        EXPECT_EQ(record["chain"], FeatureRecord::array());
    }
}

INSTANTIATE_TEST_SUITE_P(HostileServer, HostileRedirectFetch, ::testing::ValuesIn(redirect_rows()),
                         row_name<RedirectRow>);

std::vector<ContentRow> content_rows() {
    const std::string script_page_head = kHtmlHead + std::string(kScriptStart);
    return {
        {{"Silent", "accepts and never answers", net::testing::stall_after_request({}), "http",
          kWaitBound},
         false},
        {{"TrickledPage", "page trickles, a byte every 2 s",
          net::testing::trickle_after_request(script_page_head, std::string(100, 'x'), 2s), "http",
          kFetchBound},
         false},
        {{"EndlessPage", "endless page",
          net::testing::stream_after_request(script_page_head, kFiller), "http", kFetchBound},
         true},
        {{"TwoGigabytePage", "2 GB page announced and sent",
          net::testing::stream_after_request(
              net::testing::head_announcing(kTwoGigabytes, "text/html") + std::string(kScriptStart),
              kFiller),
          "http", kFetchBound},
         true},
        {{"PageStallsAfterAnnouncingTwoGigabytes", "page announces 2 GB, then stops",
          net::testing::stall_after_request(
              net::testing::head_announcing(kTwoGigabytes, "text/html") + kFiller),
          "http", kWaitBound},
         false},
        {{"BinaryPage", "endless binary page",
          net::testing::stream_after_request(script_page_head,
                                             net::testing::pseudo_random_bytes(kFiller.size())),
          "http", kFetchBound},
         true},
        {{"RedirectLoop", "endless redirect loop", net::testing::redirect_every_request("/again"),
          "http", kFetchBound},
         false},
        {{"TlsGarbage", "TLS server sends garbage", net::testing::garbage_after_request(4096),
          "https", kWaitBound},
         false},
    };
}

class HostileContentFetch : public ::testing::TestWithParam<ContentRow> {};

TEST_P(HostileContentFetch, EndsWithinItsBoundAndAnalysesAtMostTheBodyLimit) {
    const auto& [fetch, analysed] = GetParam();
    TestTcpServer server(fetch.server);
    const ContentAnalyzer analyzer;
    const HostileCase measured("ContentAnalyzer: " + fetch.description, fetch.bound);
    const FeatureRecord record = analyzer.analyze(target_of(server, fetch.scheme));
    measured.finish();
    EXPECT_EQ(record["js_obfuscation"], analysed) << record.dump();
}

INSTANTIATE_TEST_SUITE_P(HostileServer, HostileContentFetch, ::testing::ValuesIn(content_rows()),
                         row_name<ContentRow>);

}  // namespace
}  // namespace tavrion::engine

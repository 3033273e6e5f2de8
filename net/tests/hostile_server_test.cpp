// The network toolkit against servers that misbehave on purpose: each case
// ends within the bound its time-outs document, with the client's own words,
// and keeps its memory far below what the server announces or sends.
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "net/http_client.h"
#include "net/tcp_probe.h"
#include "net/testing/curl_words.h"
#include "net/testing/hostile_case.h"
#include "net/testing/hostile_servers.h"
#include "net/tls_probe.h"

namespace tavrion::net {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using testing::curl_words;
using ::testing::HasSubstr;
using testing::HostileCase;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestTcpServer;

constexpr std::uint64_t kTwoGigabytes = std::uint64_t{2} << 30;
constexpr std::size_t kBodyCap = std::size_t{1} << 20;
const std::string kHtmlHead = testing::http_head("200 OK", "Content-Type: text/html\r\n");
const std::string kFiller(64 * 1024, 'x');

std::string url_of(const TestTcpServer& server, std::string_view scheme = "http",
                   std::string_view path = "/") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(server.port()) +
           std::string(path);
}

// A gzip stream that inflates to `size` zero bytes: a compression bomb.
std::string gzip_of_zeros(std::size_t size) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip wrapper rather than zlib's.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::string compressed;
    std::vector<unsigned char> out(std::size_t{1} << 16);
    for (std::size_t fed = 0; fed < size; fed += zeros.size()) {
        const bool last = fed + zeros.size() >= size;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return compressed;
}

struct FailureCase {
    std::string name;  // of the test row
    std::string description;
    testing::ConnectionHandler server;
    HttpRequest request;                // its url is filled in with the server's
    std::string scheme = "http";        // of the request
    Matcher<const std::string&> error;  // the client's words
    std::chrono::milliseconds bound;
};

std::vector<FailureCase> failure_cases() {
    const std::string timed_out = curl_words(CURLE_OPERATION_TIMEDOUT);
    const std::string waited_in_vain = timed_out + ": no data received for 1000 milliseconds";
    // libcurl's own reason: the deadline ended it, not the per-wait time-out.
    const Matcher<const std::string&> deadline_passed =
        AllOf(StartsWith(timed_out + ": "), Not(HasSubstr("no data received")));
    return {
        {"Silent",
         "accepts and never answers",
         testing::stall_after_request({}),
         {.connect_timeout = 5s, .wait_timeout = 1s, .deadline = 60s},
         "http",
         StartsWith(waited_in_vain),
         1s},
        {"TrickledStatusLine",
         "trickles the status line, a byte every 2 s",
         testing::trickle_after_request({}, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 2s),
         {.wait_timeout = 3s},
         "http",
         deadline_passed,
         12s},
        {"TrickledBody",
         "trickles the body, a byte every 2 s",
         testing::trickle_after_request(kHtmlHead, std::string(100, 'x'), 2s),
         {.wait_timeout = 3s, .body = BodyMode::whole, .body_cap = kBodyCap},
         "http",
         deadline_passed,
         12s},
        {"AnnouncesTwoGigabytesThenStops",
         "announces 2 GB, then stops",
         testing::stall_after_request(testing::head_announcing(kTwoGigabytes, "text/html") +
                                      kFiller),
         {.wait_timeout = 1s, .body = BodyMode::whole, .body_cap = kBodyCap},
         "http",
         StartsWith(waited_in_vain),
         1s},
        {"HttpGarbage",
         "HTTP server sends garbage",
         testing::garbage_after_request(4096),
         {.connect_timeout = 5s},
         "http",
         StartsWith(curl_words(CURLE_UNSUPPORTED_PROTOCOL) + ": "),
         5s},
        {"TlsGarbage",
         "TLS server sends garbage",
         testing::garbage_after_request(4096),
         {.connect_timeout = 5s},
         "https",
         StartsWith(curl_words(CURLE_SSL_CONNECT_ERROR)),
         5s},
        // The connect time-out covers the TLS handshake.
        {"TlsRecordHeaderOnly",
         "TLS server sends a record header, then nothing",
         testing::stall_after_request(testing::largest_tls_record_header()),
         {.connect_timeout = 1s},
         "https",
         StartsWith(timed_out),
         1s},
    };
}

// Test names show the row's name rather than its bytes.
void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class StallingServer : public ::testing::TestWithParam<FailureCase> {};

// Each row ends without a response, within the time-out that documents it.
TEST_P(StallingServer, EndsWithinItsTimeOut) {
    const FailureCase& row = GetParam();
    TestTcpServer server(row.server);
    HttpRequest request = row.request;
    request.url = url_of(server, row.scheme);
    const HostileCase measured("HttpClient: " + row.description, row.bound);
    const HttpResult result = HttpClient().perform(request);
    measured.finish();
    EXPECT_FALSE(result.answered());
    EXPECT_THAT(result.error, row.error);
}

INSTANTIATE_TEST_SUITE_P(HostileHttpServer, StallingServer, ::testing::ValuesIn(failure_cases()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(HostileHttpServer, EndlessOrHugeBodiesAreCutAtTheCap) {
    const std::string bomb = gzip_of_zeros(std::size_t{256} << 20);
    struct Case {
        std::string name;
        testing::ConnectionHandler server;
    };
    const std::vector<Case> cases = {
        {"endless body without a length", testing::stream_after_request(kHtmlHead, kFiller)},
        {"endless chunked body", testing::stream_after_request(
                                     testing::http_head("200 OK", "Transfer-Encoding: chunked\r\n"),
                                     "10000\r\n" + kFiller + "\r\n")},
        {"2 GB announced and sent",
         testing::stream_after_request(testing::head_announcing(kTwoGigabytes, "text/html"),
                                       kFiller)},
        {"256 MB of zeros gzipped to " + std::to_string(bomb.size() / 1024) + " KB",
         testing::stall_after_request(
             testing::http_head("200 OK",
                                "Content-Type: text/html\r\nContent-Encoding: gzip\r\n"
                                "Content-Length: " +
                                    std::to_string(bomb.size()) + "\r\n") +
             bomb)},
    };
    const HttpClient client;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestTcpServer server(row.server);
        const HostileCase measured("HttpClient: " + row.name + ", 1 MB cap", 20s);
        const HttpResult result = client.perform({.url = url_of(server),
                                                  .wait_timeout = 5s,
                                                  .body = BodyMode::whole,
                                                  .body_cap = kBodyCap});
        measured.finish();
        ASSERT_TRUE(result.succeeded()) << result.error;
        EXPECT_TRUE(result.response->body_truncated);
        EXPECT_EQ(result.response->body.size(), kBodyCap);
    }
}

TEST(HostileHttpServer, HeadersOnlyRequestsNeverReadTheBody) {
    TestTcpServer server(testing::stream_after_request(
        testing::head_announcing(kTwoGigabytes, "text/html"), kFiller));
    const HostileCase measured("HttpClient: 2 GB announced, headers only", 5s);
    const HttpResult result = HttpClient().perform({.url = url_of(server), .wait_timeout = 5s});
    measured.finish();
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_TRUE(result.response->body.empty());
}

TEST(HostileHttpServer, EndlessHeadersFail) {
    TestTcpServer server(testing::stream_after_request(
        "HTTP/1.1 200 OK\r\n", "X-Filler: " + std::string(1000, 'a') + "\r\n"));
    const HostileCase measured("HttpClient: endless header lines", 20s);
    const HttpResult result = HttpClient().perform({.url = url_of(server), .wait_timeout = 5s});
    measured.finish();
    EXPECT_FALSE(result.answered());
    EXPECT_TRUE(result.error.starts_with(curl_words(CURLE_RECV_ERROR))) << result.error;
}

TEST(HostileHttpServer, EndlessRedirectLoopStopsAtTheLimit) {
    TestTcpServer server(testing::redirect_every_request("/again"));
    const HostileCase measured("HttpClient: endless redirect loop", 20s);
    const HttpResult result = HttpClient().perform({.url = url_of(server), .wait_timeout = 5s});
    measured.finish();
    ASSERT_TRUE(result.answered()) << result.error;
    EXPECT_TRUE(result.response->too_many_redirects);
    EXPECT_EQ(result.response->status, 302);
    EXPECT_FALSE(result.succeeded());
}

// The redirect is the final answer, with the refusal named.
TEST(HostileHttpServer, RedirectsToOtherSchemesAreNotFollowed) {
    for (const std::string location :
         {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "dict://127.0.0.1/",
          "javascript:alert(1)"}) {
        SCOPED_TRACE(location);
        TestTcpServer server(testing::redirect_every_request(location));
        const HostileCase measured("HttpClient: redirect to " + location, 5s);
        const HttpResult result = HttpClient().perform({.url = url_of(server),
                                                        .wait_timeout = 5s,
                                                        .body = BodyMode::whole,
                                                        .body_cap = kBodyCap});
        measured.finish();
        ASSERT_TRUE(result.answered()) << result.error;
        EXPECT_FALSE(result.succeeded());
        EXPECT_EQ(result.response->status, 302);
        EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::unsupported_target);
        EXPECT_EQ(result.response->refused_location, location);
    }
}

TEST(HostileTlsServer, TlsProbeEndsWithinFourTimesItsTimeOut) {
    struct Case {
        std::string name;
        testing::ConnectionHandler server;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"sends garbage", testing::garbage_after_request(4096), "wrong version number"},
        {"sends a record header, then nothing",
         testing::stall_after_request(testing::largest_tls_record_header()),
         "the TLS handshake timed out"},
        {"trickles a record, a byte every 0.5 s",
         testing::trickle_after_request(testing::largest_tls_record_header(), std::string(100, 'x'),
                                        500ms),
         "the TLS handshake timed out"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestTcpServer server(row.server);
        const HostileCase measured("TlsProbe (1 s time-out): " + row.name, 4s);
        const TlsProbeResult result = TlsProbe().inspect("localhost", server.port(), 1s);
        measured.finish();
        EXPECT_FALSE(result.certificate);
        EXPECT_EQ(result.error, row.error);
    }
}

TEST(HostileTcpServer, TcpProbeReadsOnceAndAtMostItsLimit) {
    // The probe sends only CR LF, which is no request: the server streams at once.
    TestTcpServer streaming([](testing::TestConnection& connection) {
        while (connection.send(kFiller)) {
        }
    });
    const HostileCase measured("TcpProbe: endless stream", 1300ms);
    const TcpProbeResult result =
        probe_tcp({.host = "127.0.0.1", .port = streaming.port(), .payload = "\r\n"});
    measured.finish();
    EXPECT_TRUE(result.open);
    EXPECT_LE(result.answer.size(), 1024u);
}

}  // namespace
}  // namespace tavrion::net

#include "net/http_client.h"

#include <atomic>
#include <clocale>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "net/testing/curl_words.h"
#include "net/testing/delayed_stop.h"
#include "net/testing/hanging_resolver.h"
#include "net/testing/loopback_internet.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_proxy.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"

namespace tavrion::net {
namespace {

using namespace std::chrono_literals;
using testing::curl_words;
using testing::DelayedStop;
using testing::HangingResolver;
using testing::ScopedEnvironment;
using testing::TemporaryFolder;
using testing::TestCertificateAuthority;
using testing::TestConnection;
using testing::TestHttpProxy;
using testing::TestHttpServer;
using testing::TestTcpServer;

constexpr std::size_t big_body_size = 10'000;

// Routes shared by the HTTP and the HTTPS server.
void add_routes(TestHttpServer& server) {
    httplib::Server& routes = server.routes();
    routes.Get(R"(/status/(\d+))",
               [](const httplib::Request& request, httplib::Response& response) {
                   response.status = std::stoi(request.matches[1]);
                   response.set_content("status " + std::string(request.matches[1]), "text/plain");
               });
    // /hop/N redirects to /hop/N-1; /hop/0 is the end of the chain.
    routes.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const int left = std::stoi(request.matches[1]);
        if (left == 0) {
            response.set_content("arrived", "text/plain");
            return;
        }
        response.set_redirect("/hop/" + std::to_string(left - 1), 302);
        response.set_content("redirect body", "text/plain");
    });
    // /to?target=URL redirects to URL, whatever it is.
    routes.Get("/to", [](const httplib::Request& request, httplib::Response& response) {
        response.set_redirect(request.get_param_value("target"), 302);
    });
    routes.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(big_body_size, 'x'), "application/octet-stream");
    });
    routes.Get("/echo-header", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value(request.get_param_value("name").c_str()),
                             "text/plain");
    });
    // The method, the content type and the body, as received.
    routes.Post("/echo-post", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(
            request.method + " " + request.get_header_value("Content-Type") + " " + request.body,
            "text/plain");
    });
    routes.Get("/silent", [&server](const httplib::Request&, httplib::Response& response) {
        server.pause(30s);
        response.set_content("too late", "text/plain");
    });
    // Headers at once, then one body byte every 100 ms, for as long as the
    // client stays.
    routes.Get("/trickle", [&server](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain",
                                              [&server](std::size_t, httplib::DataSink& sink) {
                                                  return server.pause(100ms) && sink.write("x", 1);
                                              });
    });
    // Headers at once, then nothing.
    routes.Get("/stall-after-headers",
               [&server](const httplib::Request&, httplib::Response& response) {
                   response.set_chunked_content_provider(
                       "text/plain", [&server](std::size_t, httplib::DataSink&) {
                           server.pause(30s);
                           return false;
                       });
               });
}

class HttpClientTest : public ::testing::Test {
  protected:
    HttpClientTest()
        : authority_(folder_.path(), "test", {{"O", "Tavrion Test"}, {"CN", "Tavrion Test Root"}}),
          https_(authority_.issue("server", {})),
          client_({.ca_bundle = authority_.certificate_file()}) {
        add_routes(http_);
        add_routes(https_);
        https_.routes().Get("/to-http",
                            [this](const httplib::Request&, httplib::Response& response) {
                                response.set_redirect(http_.url("/status/200"), 301);
                            });
        http_.start();
        https_.start();
    }

    HttpResult get(const std::string& url) const { return client_.perform({.url = url}); }

    TemporaryFolder folder_;
    TestCertificateAuthority authority_;
    TestHttpServer http_;
    TestHttpServer https_;
    HttpClient client_;
};

TEST_F(HttpClientTest, ReportsFinalStatusAndReasonOverHttpAndHttps) {
    struct Case {
        long status;
        const char* reason;
        bool succeeded;
    };
    for (const Case& row : std::vector<Case>{
             {200, "OK", true}, {404, "Not Found", false}, {503, "Service Unavailable", false}}) {
        for (const TestHttpServer* server : {&http_, &https_}) {
            const std::string url = server->url("/status/" + std::to_string(row.status));
            SCOPED_TRACE(url);
            const HttpResult result = get(url);
            ASSERT_TRUE(result.answered()) << result.error;
            EXPECT_EQ(result.response->status, row.status);
            EXPECT_EQ(result.response->reason, row.reason);
            EXPECT_EQ(result.response->final_url, url);
            EXPECT_EQ(result.response->address, "127.0.0.1");  // the address connected to
            EXPECT_EQ(result.succeeded(), row.succeeded);
            EXPECT_TRUE(result.response->body.empty()) << "BodyMode::none reads no body";
        }
    }
}

// libcurl itself converts an international host only under a UTF-8 locale;
// this test program runs in the C locale.
TEST_F(HttpClientTest, ReachesAnInternationalHostWhateverTheLocale) {
    for (const char* url_case : {"http", "HTTP"}) {
        std::string url = http_.url("/status/200", "b\u00fccher.localhost");
        url.replace(0, 4, url_case);
        SCOPED_TRACE(url);
        const HttpResult result = get(url);
        ASSERT_TRUE(result.answered()) << result.error;
        EXPECT_TRUE(result.succeeded());
    }
}

TEST_F(HttpClientTest, FollowsRedirectChainsUpToTheLimit) {
    for (const int hops : {3, 10}) {
        SCOPED_TRACE(hops);
        const HttpResult result =
            client_.perform({.url = https_.url("/hop/" + std::to_string(hops)),
                             .body = BodyMode::whole,
                             .body_cap = 100});
        ASSERT_TRUE(result.succeeded()) << result.error;
        EXPECT_EQ(result.response->final_url, https_.url("/hop/0"));
        EXPECT_EQ(result.response->body, "arrived") << "redirect bodies are never delivered";
        EXPECT_FALSE(result.response->too_many_redirects);
    }
}

// Each response of the chain is recorded with its own address, status,
// Location as sent, and the server address it came from.
TEST_F(HttpClientTest, RecordsTheChainHopByHop) {
    const HttpResult result = get(http_.url("/hop/2", "localhost"));
    ASSERT_TRUE(result.succeeded()) << result.error;
    const std::vector<ResponseHop> expected{
        {http_.url("/hop/2", "localhost"), 302, "/hop/1", "127.0.0.1"},
        {http_.url("/hop/1", "localhost"), 302, "/hop/0", "127.0.0.1"},
        {http_.url("/hop/0", "localhost"), 200, std::nullopt, "127.0.0.1"},
    };
    EXPECT_EQ(result.response->hops, expected);

    const HttpResult direct = get(http_.url("/status/200"));
    ASSERT_TRUE(direct.answered());
    ASSERT_EQ(direct.response->hops.size(), 1u);
    EXPECT_EQ(direct.response->hops[0].status, 200);
}

TEST_F(HttpClientTest, ReportsAChainPastTheLimitWithTheLastRedirectStatus) {
    const HttpResult result = get(http_.url("/hop/11"));
    ASSERT_TRUE(result.answered()) << result.error;
    EXPECT_TRUE(result.response->too_many_redirects);
    EXPECT_EQ(result.response->status, 302);
    EXPECT_EQ(result.response->final_url, http_.url("/hop/1"));
    EXPECT_FALSE(result.succeeded());

    const HttpResult limited = client_.perform({.url = http_.url("/hop/3"), .max_redirects = 2});
    ASSERT_TRUE(limited.answered()) << limited.error;
    EXPECT_TRUE(limited.response->too_many_redirects);
}

TEST_F(HttpClientTest, FollowsARedirectFromHttpsToHttp) {
    const HttpResult result = get(https_.url("/to-http"));
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.response->final_url, http_.url("/status/200"));
}

TEST_F(HttpClientTest, HeadRequestGivesHeadersWithoutBody) {
    const HttpResult result = client_.perform({.url = https_.url("/big"),
                                               .method = Method::head,
                                               .body = BodyMode::whole,
                                               .body_cap = big_body_size});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_TRUE(result.response->body.empty());
    EXPECT_EQ(last_values_by_lower_name(result.response->headers)["content-length"],
              std::to_string(big_body_size));
}

TEST_F(HttpClientTest, CutsTheBodyAtTheCap) {
    struct Case {
        std::size_t cap;
        std::size_t kept;
        bool truncated;
    };
    for (const Case& row : std::vector<Case>{{100, 100, true},
                                             {big_body_size, big_body_size, false},
                                             {big_body_size + 1, big_body_size, false}}) {
        SCOPED_TRACE(row.cap);
        const HttpResult result = client_.perform(
            {.url = http_.url("/big"), .body = BodyMode::whole, .body_cap = row.cap});
        ASSERT_TRUE(result.succeeded()) << result.error;
        EXPECT_EQ(result.response->body.size(), row.kept);
        EXPECT_EQ(result.response->body_truncated, row.truncated);
    }
}

TEST_F(HttpClientTest, BodyModeNoneReturnsOnceTheHeadersAreIn) {
    // The server never finishes the body: reading it would run into the
    // per-wait time-out instead of answering.
    const HttpResult result =
        client_.perform({.url = http_.url("/stall-after-headers"), .wait_timeout = 20s});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.response->status, 200);
}

TEST_F(HttpClientTest, PerWaitTimeOutEndsASilentRequest) {
    const HttpResult result =
        client_.perform({.url = http_.url("/silent"), .wait_timeout = 300ms, .deadline = 60s});
    EXPECT_FALSE(result.answered());
    EXPECT_EQ(result.error,
              curl_words(CURLE_OPERATION_TIMEDOUT) + ": no data received for 300 milliseconds");
}

TEST_F(HttpClientTest, DeadlineEndsATricklingRequest) {
    // Every byte comes within the per-wait time-out; only the deadline ends it.
    const HttpResult result = client_.perform({.url = http_.url("/trickle"),
                                               .wait_timeout = 2s,
                                               .deadline = 800ms,
                                               .body = BodyMode::whole,
                                               .body_cap = 1'000'000});
    EXPECT_FALSE(result.answered());
    // libcurl's own reason, not the per-wait time-out's words.
    EXPECT_TRUE(result.error.starts_with(curl_words(CURLE_OPERATION_TIMEDOUT) + ": "))
        << result.error;
    EXPECT_EQ(result.error.find("no data received"), std::string::npos) << result.error;
}

TEST_F(HttpClientTest, KeepsTheBodyThatArrivedWhenTheDeadlineEndsItIfAsked) {
    const HttpResult result = client_.perform({.url = http_.url("/trickle"),
                                               .wait_timeout = 10s,
                                               .deadline = 1500ms,
                                               .body = BodyMode::whole,
                                               .body_cap = 1'000'000,
                                               .keep_body_at_deadline = true,
                                               .identity_encoding = true});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_TRUE(result.response->cut_at_deadline);
    EXPECT_FALSE(result.response->body_truncated);
    EXPECT_FALSE(result.response->body.empty());
    EXPECT_EQ(result.response->body.find_first_not_of('x'), std::string::npos);

    const HttpResult whole = client_.perform({.url = http_.url("/big"),
                                              .body = BodyMode::whole,
                                              .body_cap = big_body_size,
                                              .keep_body_at_deadline = true});
    ASSERT_TRUE(whole.succeeded()) << whole.error;
    EXPECT_FALSE(whole.response->cut_at_deadline);
}

// libcurl's own record of the URL would rewrite each of these forms.
TEST_F(HttpClientTest, FinalUrlIsTheAddressAsWritten) {
    const std::string port = std::to_string(http_.port());
    struct Case {
        std::string url;
        std::string final_url;
        long redirects;
    };
    for (const Case& row : std::vector<Case>{
             {"http://b\u00fccher.localhost:" + port + "/status/200",
              "http://b\u00fccher.localhost:" + port + "/status/200", 0},
             {"http://b\u00fccher.localhost:" + port + "/hop/2",
              "http://b\u00fccher.localhost:" + port + "/hop/0", 2},
             {"http://127.1:" + port + "/hop/1", "http://127.1:" + port + "/hop/0", 1},
             {"http://2130706433:" + port + "/status/200",
              "http://2130706433:" + port + "/status/200", 0},
             {"http://%6cocalhost:" + port + "/hop/1", "http://%6cocalhost:" + port + "/hop/0", 1},
             {"http://127.0.0.1:000" + port + "/hop/1", "http://127.0.0.1:000" + port + "/hop/0",
              1},
             {http_.url("/to?target=") + http_.url("/status/200", "Localhost"),
              http_.url("/status/200", "Localhost"), 1},
         }) {
        SCOPED_TRACE(row.url);
        const HttpResult result = get(row.url);
        ASSERT_TRUE(result.succeeded()) << result.error;
        EXPECT_EQ(result.response->final_url, row.final_url);
        EXPECT_EQ(result.response->redirects, row.redirects);
    }
}

// The server answered: its redirect is the final response, whatever it asks for.
TEST_F(HttpClientTest, RedirectsToOtherSchemesAreFinalAnswers) {
    for (const std::string target :
         {"file:///etc/passwd", "gopher://127.0.0.1:70/", "dict://127.0.0.1:2628/d:x",
          "FTP://127.0.0.1/pub", "javascript:alert(1)", "http://[::1/"}) {
        SCOPED_TRACE(target);
        const std::string url = http_.url("/to?target=") + target;
        for (const BodyMode body : {BodyMode::none, BodyMode::whole}) {
            const HttpResult result = client_.perform({.url = url, .body = body, .body_cap = 100});
            ASSERT_TRUE(result.answered()) << result.error;
            EXPECT_FALSE(result.succeeded());
            EXPECT_EQ(result.response->status, 302);
            EXPECT_EQ(result.response->final_url, url);
            EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::unsupported_target);
            EXPECT_EQ(result.response->refused_location, target);
            EXPECT_TRUE(result.response->body.empty());
        }
    }
}

// Outside a UTF-8 locale libcurl cannot convert a Unicode host it is sent to;
// the server's answer stands all the same.
TEST_F(HttpClientTest, ARedirectLibcurlCannotFollowIsAFinalAnswer) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const std::string target = http_.url("/status/200", "b\u00fccher.localhost");
    const std::string url = http_.url("/to?target=") + target;
    const HttpResult result = get(url);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(result.answered()) << result.error;
    EXPECT_EQ(result.response->status, 302);
    EXPECT_EQ(result.response->final_url, url);
    EXPECT_EQ(result.response->redirects, 0);
    EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::unsupported_target);
    EXPECT_EQ(result.response->refused_location, target);
}

class InternalRedirectTest : public HttpClientTest {
  protected:
    InternalRedirectTest() {
        service_.routes().Get("/admin", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("deleted everything", "text/plain");
        });
        // Out to the outside server, which sends the client back here.
        service_.routes().Get(
            "/out-and-back", [this](const httplib::Request&, httplib::Response& response) {
                response.set_redirect(http_.url("/to?target=") + service_.url("/admin"), 302);
            });
        service_.start(testing::internal_service_address);
    }

    TestHttpServer service_;
    const HttpClient guarded_{{.ca_bundle = authority_.certificate_file(),
                               .is_internal = testing::is_internal_beside_loopback_internet}};
};

TEST_F(InternalRedirectTest, ARedirectFromOutsideIsNotFollowedToAnInternalAddress) {
    const std::string admin = service_.url("/admin");
    for (const std::string& url :
         {http_.url("/to?target=") + admin, https_.url("/hop/1"),  // a control: followed
          https_.url("/to?target=") + admin, http_.url("/hop/1", "outside.localhost")}) {
        SCOPED_TRACE(url);
        for (const Method method : {Method::get, Method::head}) {
            const HttpResult result = guarded_.perform(
                {.url = url, .method = method, .body = BodyMode::whole, .body_cap = 100});
            ASSERT_TRUE(result.answered()) << result.error;
            if (url.find("/hop/") != std::string::npos) {
                EXPECT_TRUE(result.succeeded());
                continue;
            }
            EXPECT_EQ(result.response->status, 302);
            EXPECT_EQ(result.response->final_url, url);
            EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::internal_address);
            EXPECT_EQ(result.response->refused_location, admin);
        }
    }
    EXPECT_EQ(service_.request_count(), 0u);
}

// IPv6 forms that carry the internal IPv4 address are that address: none of
// them is connected to (the mapped form would reach the service itself).
TEST_F(InternalRedirectTest, AnInternalAddressInsideAnIpv6OneIsRefusedToo) {
    const std::string port = std::to_string(service_.port());
    for (const std::string& host :
         {"[::ffff:127.0.0.2]", "[::127.0.0.2]", "[64:ff9b::7f00:2]", "[2002:7f00:2::1]"}) {
        const std::string target = "http://" + host + ":" + port + "/admin";
        SCOPED_TRACE(target);
        const HttpResult result = guarded_.perform({.url = http_.url("/to?target=") + target});
        ASSERT_TRUE(result.answered()) << result.error;
        EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::internal_address);
        EXPECT_EQ(result.response->refused_location, target);
    }
    EXPECT_EQ(service_.request_count(), 0u);
}

// Behind a proxy from the environment the connection only ever sees the
// proxy's address; the hop's own host must still keep the redirect out of
// the internal network, before anything is sent to the proxy.
TEST_F(InternalRedirectTest, AProxyCarriesNoRedirectIntoTheInternalNetwork) {
    const TestHttpProxy proxy;
    const ScopedEnvironment http_proxy("http_proxy", proxy.url());
    const std::string admin = service_.url("/admin");
    struct Case {
        const char* why;
        std::string url;
        std::string no_proxy;
        bool refused;
    };
    for (const Case& row : std::vector<Case>{
             {"through the proxy", http_.url("/to?target=") + admin, "", true},
             {"from an https site to an http target", https_.url("/to?target=") + admin, "", true},
             {"a host the proxy is not used for", http_.url("/to?target=") + admin, "127.0.0.2",
              true},
             {"a control: a public hop is followed", http_.url("/hop/1"), "", false},
         }) {
        SCOPED_TRACE(row.why);
        const ScopedEnvironment no_proxy("no_proxy", row.no_proxy);
        const HttpResult result = guarded_.perform({.url = row.url});
        ASSERT_TRUE(result.answered()) << result.error;
        if (!row.refused) {
            EXPECT_TRUE(result.succeeded());
            continue;
        }
        EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::internal_address);
        EXPECT_EQ(result.response->refused_location, admin);
    }
    EXPECT_EQ(service_.request_count(), 0u);
    for (const std::string& target : proxy.targets()) {
        EXPECT_FALSE(target.starts_with(std::string("http://") + testing::internal_service_address))
            << target;
    }
    EXPECT_FALSE(proxy.targets().empty()) << "the proxy carried nothing at all";
}

// The client looks a redirect's host up itself: a name that answers with an
// internal address is refused before libcurl resolves it again.
TEST_F(InternalRedirectTest, AHostNameWithAnInternalAddressIsRefusedByItsOwnLookUp) {
    const HttpClient client{{.ca_bundle = authority_.certificate_file(),
                             .is_internal = testing::is_internal_beside_loopback_internet,
                             .resolve = [](const std::string& host) {
                                 return host == "intranet.localhost"
                                            ? std::vector{*parse_ip_address("127.0.0.2")}
                                            : host_addresses(host);
                             }}};
    const std::string target =
        "http://intranet.localhost:" + std::to_string(service_.port()) + "/admin";
    const HttpResult result = client.perform({.url = http_.url("/to?target=") + target});
    ASSERT_TRUE(result.answered()) << result.error;
    EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::internal_address);
    EXPECT_EQ(result.response->refused_location, target);
}

// The rule's own look-up of a hop's host is bounded: a resolver that hangs
// fails the request at the connect time-out, or as soon as the abort flag is
// raised, and the hop is neither followed nor taken for an internal one.
TEST_F(InternalRedirectTest, AHangingLookUpOfTheHopsHostEndsTheRequest) {
    const HangingResolver hanging;
    const HostResolver hangs_for_the_hop = [hang = hanging.resolver()](const std::string& host) {
        return host == "hanging.localhost" ? hang(host) : host_addresses(host);
    };
    struct Case {
        const char* name;
        std::chrono::milliseconds connect_timeout;
        std::chrono::milliseconds abort_after;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"at the connect time-out", 300ms, 60s,
         "cannot check where the redirect leads: the name look-up timed out"},
        {"at the abort", 30s, 200ms, "Operation was aborted by an application callback: cancelled"},
    };
    const std::string target =
        "http://hanging.localhost:" + std::to_string(service_.port()) + "/admin";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DelayedStop abort(row.abort_after);
        const HttpClient client{{.ca_bundle = authority_.certificate_file(),
                                 .abort = abort.signal(),
                                 .is_internal = testing::is_internal_beside_loopback_internet,
                                 .resolve = hangs_for_the_hop}};
        const auto started = std::chrono::steady_clock::now();
        const HttpResult result = client.perform(
            {.url = http_.url("/to?target=") + target, .connect_timeout = row.connect_timeout});
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
        EXPECT_FALSE(result.answered());
        EXPECT_EQ(result.error, row.error);
    }
    hanging.release();
    EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(InternalRedirectTest, AConnectionKeptFromAnEarlierHopIsRefusedAsWell) {
    const HttpResult result = guarded_.perform({.url = service_.url("/out-and-back")});
    ASSERT_TRUE(result.answered()) << result.error;
    EXPECT_EQ(result.response->refused_redirect, RedirectRefusal::internal_address);
    EXPECT_EQ(result.response->redirects, 1);
    EXPECT_EQ(service_.request_count(), 1u) << "only the typed address is asked";
}

TEST_F(InternalRedirectTest, InternalAddressesTypedOrReachedFromInsideWorkAsUsual) {
    const HttpResult typed = guarded_.perform({.url = service_.url("/admin")});
    EXPECT_TRUE(typed.succeeded()) << typed.error;
    // With the real rule 127.0.0.1 is internal too: the redirect stays inside.
    const HttpResult inside =
        client_.perform({.url = http_.url("/to?target=") + service_.url("/admin")});
    EXPECT_TRUE(inside.succeeded()) << inside.error;
    EXPECT_EQ(inside.response->refused_redirect, RedirectRefusal::none);
    EXPECT_EQ(service_.request_count(), 2u);
}

TEST_F(HttpClientTest, AskingForIdentityEncodingSendsItAndOtherwiseOffersCompression) {
    const std::string url = http_.url("/echo-header?name=Accept-Encoding");
    const HttpResult identity = client_.perform(
        {.url = url, .body = BodyMode::whole, .body_cap = 100, .identity_encoding = true});
    ASSERT_TRUE(identity.succeeded()) << identity.error;
    EXPECT_EQ(identity.response->body, "identity");

    const HttpResult compressed =
        client_.perform({.url = url, .body = BodyMode::whole, .body_cap = 100});
    ASSERT_TRUE(compressed.succeeded()) << compressed.error;
    EXPECT_NE(compressed.response->body.find("gzip"), std::string::npos)
        << "the body arrives decoded: " << compressed.response->body;
}

TEST_F(HttpClientTest, SendsAddedHeaders) {
    const HttpResult result = client_.perform({.url = https_.url("/echo-header?name=User-Agent"),
                                               .headers = {{"User-Agent", "Mozilla/5.0"}},
                                               .body = BodyMode::whole,
                                               .body_cap = 100});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.response->body, "Mozilla/5.0");

    const HttpResult injected =
        client_.perform({.url = https_.url("/"), .headers = {{"X-Test", "a\r\nInjected: yes"}}});
    EXPECT_FALSE(injected.answered());
}

TEST_F(HttpClientTest, PostSendsItsBodyAsItIs) {
    const std::string body = std::string("url=a%26b&zero=") + '\0' + std::string(5000, 'x');
    const HttpResult result =
        client_.perform({.url = https_.url("/echo-post"),
                         .method = Method::post,
                         .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                         .post_body = body,
                         .body = BodyMode::whole,
                         .body_cap = 10'000});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.response->body, "POST application/x-www-form-urlencoded " + body);
}

TEST_F(HttpClientTest, FailuresCarryLibcurlsWords) {
    const HttpClient trusting_only_the_system;
    struct Case {
        const HttpClient* client;
        std::string url;
        std::string error_start;
    };
    const std::string malformed = curl_words(CURLE_URL_MALFORMAT);
    for (const Case& row : std::vector<Case>{
             // libcurl's reason follows: the certificate it could not verify.
             {&trusting_only_the_system, https_.url("/status/200"),
              curl_words(CURLE_PEER_FAILED_VERIFICATION) + ": "},
             {&client_, https_.url("/status/200", "127.0.0.2"), curl_words(CURLE_COULDNT_CONNECT)},
             {&client_, "ftp://127.0.0.1/", curl_words(CURLE_UNSUPPORTED_PROTOCOL)},
             {&client_, "http://exa mple.com/", malformed},
             // No guessed scheme: these must not become http requests.
             {&client_, "localhost/status/200",
              malformed + ": " + curl_url_strerror(CURLUE_BAD_SCHEME)},
             {&client_, "localhost:" + std::to_string(http_.port()) + "/status/200",
              malformed + ": " + curl_url_strerror(CURLUE_UNSUPPORTED_SCHEME)},
             // Never the address cut at the NUL.
             {&client_, http_.url("/status/200") + std::string(1, '\0') + "/elsewhere",
              malformed + ": holds a NUL character"},
         }) {
        SCOPED_TRACE(row.url);
        const HttpResult result = row.client->perform({.url = row.url});
        EXPECT_FALSE(result.answered());
        EXPECT_TRUE(result.error.starts_with(row.error_start)) << result.error;
    }
}

TEST(HttpClientAbort, AbortFlagEndsATransferInProgress) {
    std::atomic<bool> abort{false};
    TestHttpServer server;
    server.routes().Get("/", [&](const httplib::Request&, httplib::Response&) {
        abort = true;
        server.pause(30s);
    });
    server.start();
    const HttpClient client({.abort = &abort});
    const HttpResult result = client.perform({.url = server.url("/")});
    EXPECT_FALSE(result.answered());
    EXPECT_EQ(result.error, "Operation was aborted by an application callback: cancelled");
}

TEST_F(HttpClientTest, SeveralThreadsMayUseOneClient) {
    std::vector<std::future<HttpResult>> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(
            std::async(std::launch::async, [this] { return get(https_.url("/hop/2")); }));
    }
    for (auto& result : results) {
        EXPECT_TRUE(result.get().succeeded());
    }
}

// Raw responses, where the test decides every byte of the header block.
std::string serve_once(TestConnection& connection, const std::string& response) {
    const std::string request = connection.receive_until("\r\n\r\n", 5s);
    connection.send(response);
    return request;
}

TEST(HttpClientRawServer, KeepsHeaderNamesOrderAndReasonAsSent) {
    TestTcpServer server([](TestConnection& connection) {
        serve_once(connection,
                   "HTTP/1.1 200 Fine Thanks\r\n"
                   "Strict-Transport-Security: max-age=60\r\n"
                   "content-security-policy: default-src 'self'\r\n"
                   "X-Twice: first\r\n"
                   "x-twice:  second \r\n"
                   "Content-Length: 2\r\n"
                   "\r\n"
                   "ok");
    });
    const HttpResult result =
        HttpClient().perform({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/",
                              .body = BodyMode::whole,
                              .body_cap = 10});
    ASSERT_TRUE(result.succeeded()) << result.error;
    const HttpResponse& response = *result.response;
    EXPECT_EQ(response.reason, "Fine Thanks");
    EXPECT_EQ(response.body, "ok");
    const std::vector<Header> expected = {{"Strict-Transport-Security", "max-age=60"},
                                          {"content-security-policy", "default-src 'self'"},
                                          {"X-Twice", "first"},
                                          {"x-twice", "second"},
                                          {"Content-Length", "2"}};
    ASSERT_EQ(response.headers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(response.headers[i].name, expected[i].name);
        EXPECT_EQ(response.headers[i].value, expected[i].value);
    }
    const auto values = last_values_by_lower_name(response.headers);
    EXPECT_EQ(values.at("x-twice"), "second");
    EXPECT_EQ(values.at("strict-transport-security"), "max-age=60");
    EXPECT_FALSE(values.contains("Content-Length"));
}

TEST(HttpClientRawServer, EveryByteRestartsThePerWaitClock) {
    // The status line takes longer than the per-wait time-out to arrive whole,
    // but no gap between its bytes does.
    TestTcpServer server([](TestConnection& connection) {
        connection.receive_until("\r\n\r\n", 5s);
        for (const char byte : std::string_view("HTTP/1.1 204 No Content\r\n\r\n")) {
            if (!connection.send({&byte, 1}) || !connection.pause(25ms)) {
                return;
            }
        }
    });
    const HttpResult result =
        HttpClient().perform({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/",
                              .wait_timeout = 400ms,
                              .deadline = 30s});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.response->status, 204);
}

TEST(HttpClientRawServer, TreatsARedirectStatusThatIsNotFollowedAsFinal) {
    TestTcpServer server([](TestConnection& connection) {
        serve_once(
            connection,
            "HTTP/1.1 300 Multiple Choices\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    const HttpResult result = HttpClient().perform({.url = url});
    ASSERT_TRUE(result.answered()) << result.error;
    EXPECT_EQ(result.response->status, 300);
    EXPECT_EQ(result.response->final_url, url);
    EXPECT_EQ(server.connection_count(), 1u);
}

TEST(HttpClientRawServer, SkipsInterimResponses) {
    TestTcpServer server([](TestConnection& connection) {
        serve_once(connection,
                   "HTTP/1.1 103 Early Hints\r\nLink: </style.css>\r\n\r\n"
                   "HTTP/1.1 204 No Content\r\nX-Final: yes\r\n\r\n");
    });
    const HttpResult result =
        HttpClient().perform({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/"});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_EQ(result.response->status, 204);
    ASSERT_EQ(result.response->headers.size(), 1u);
    EXPECT_EQ(result.response->headers[0].name, "X-Final");
}

}  // namespace
}  // namespace tavrion::net

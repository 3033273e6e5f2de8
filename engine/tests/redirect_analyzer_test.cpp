#include "engine/redirect_analyzer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "net/testing/loopback_internet.h"
#include "net/testing/test_http_server.h"

namespace tavrion::engine {
namespace {

using net::testing::TestHttpServer;

void serve_redirects(TestHttpServer& site) {
    auto& server = site.routes();
    server.Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Get("/hop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/page");
    });
    server.Get("/to-ace", [&site](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(site.url("/page", "xn--bcher-kva.localhost"));
    });
    server.Get("/away", [&site](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(site.url("/page", "localhost"));
    });
    // /chain/N answers after N redirects.
    server.Get(R"(/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const int left = std::stoi(request.matches[1]);
        if (left == 0) {
            response.set_content("end", "text/plain");
        } else {
            response.set_redirect("/chain/" + std::to_string(left - 1));
        }
    });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<h1>nothing here</h1>", "text/html");
    });
    server.Get("/to-missing", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/missing");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("stack trace", "text/plain");
    });
}

FeatureRecord redirect_record(std::optional<std::string> final_address, double cross_domain,
                              std::optional<std::string> error = std::nullopt) {
    FeatureRecord record;
    record["chain"] = FeatureRecord::array();
    if (final_address) {
        record["chain"].push_back(*final_address);
    }
    record["cross_domain_ratio"] = cross_domain;
    record["chain_length"] = 0;
    if (error) {
        record["error"] = *error;
    }
    return record;
}

FeatureRecord failure_record(const std::string& error) {
    return redirect_record(std::nullopt, 0.0, error);
}

struct RedirectCase {
    const char* why;
    std::string target;
    FeatureRecord expected;
};

class RedirectAnalyzerTest : public testing::Test {
  protected:
    void SetUp() override {
        serve_redirects(site_);
        site_.start();
    }

    void expect_records(const std::vector<RedirectCase>& cases) const {
        for (const auto& row : cases) {
            SCOPED_TRACE(row.why);
            const auto record = analyzer_.analyze(row.target);
            EXPECT_EQ(record, row.expected) << record.dump();
        }
    }

    TestHttpServer site_;
    RedirectAnalyzer analyzer_;
};

TEST_F(RedirectAnalyzerTest, RecordsTheFinalAddressAndWhetherTheHostChanged) {
    expect_records({
        {"no redirect", site_.url("/page"), redirect_record(site_.url("/page"), 0.0)},
        {"within the host", site_.url("/hop"), redirect_record(site_.url("/page"), 0.0)},
        {"to another host name", site_.url("/away"),
         redirect_record(site_.url("/page", "localhost"), 1.0)},
        {"ten redirects are allowed", site_.url("/chain/10"),
         redirect_record(site_.url("/chain/0"), 0.0)},
    });
}

// The final address is kept as written, and hosts compare in their ASCII
// form; libcurl's record of the address would rewrite each of these.
TEST_F(RedirectAnalyzerTest, AddressFormsKeepTheirHost) {
    const std::string unicode = "b\u00fccher.localhost";
    const std::string zeros = "http://127.0.0.1:00" + std::to_string(site_.port());
    expect_records({
        {"a Unicode host", site_.url("/page", unicode),
         redirect_record(site_.url("/page", unicode), 0.0)},
        {"a Unicode host, within it", site_.url("/hop", unicode),
         redirect_record(site_.url("/page", unicode), 0.0)},
        {"from a Unicode host to its ACE form", site_.url("/to-ace", unicode),
         redirect_record(site_.url("/page", "xn--bcher-kva.localhost"), 0.0)},
        {"a short numeric IPv4 form", site_.url("/hop", "127.1"),
         redirect_record(site_.url("/page", "127.1"), 0.0)},
        {"a decimal IPv4 form", site_.url("/page", "2130706433"),
         redirect_record(site_.url("/page", "2130706433"), 0.0)},
        {"a percent-encoded host", site_.url("/hop", "%6cocalhost"),
         redirect_record(site_.url("/page", "%6cocalhost"), 0.0)},
        {"a port with leading zeros", zeros + "/hop", redirect_record(zeros + "/page", 0.0)},
        {"from a Unicode host to another host", site_.url("/away", unicode),
         redirect_record(site_.url("/page", "localhost"), 1.0)},
    });
}

TEST_F(RedirectAnalyzerTest, FailuresKeepTheStartValuesAndSayWhy) {
    const auto not_found = "404 Client Error: Not Found for url: " + site_.url("/missing");
    expect_records({
        {"an error status with a body", site_.url("/missing"), failure_record(not_found)},
        {"an error status after a redirect names the final address", site_.url("/to-missing"),
         failure_record(not_found)},
        {"a server error", site_.url("/broken"),
         failure_record("500 Server Error: Internal Server Error for url: " +
                        site_.url("/broken"))},
        {"eleven redirects are too many", site_.url("/chain/11"),
         failure_record("Exceeded 10 redirects for url: " + site_.url("/chain/11"))},
        {"a redirect loop", site_.url("/loop"),
         failure_record("Exceeded 10 redirects for url: " + site_.url("/loop"))},
    });
}

// The client would guess http for the first two, and request /page for the
// one cut by a NUL; the engine does not let it.
TEST_F(RedirectAnalyzerTest, TargetsTheClientCannotRequestAreFailures) {
    const auto port = std::to_string(site_.port());
    using namespace std::string_literals;
    for (const auto& target :
         {"127.0.0.1:" + port + "/page", "localhost:" + port + "/page",
          "ftp://127.0.0.1:" + port + "/page", std::string("file:///etc/hostname"),
          std::string("http:/page"), "http://127.0.0.1:" + port + "/a page",
          "http://127.0.0.1:" + port + "/page\0/phish"s, std::string()}) {
        SCOPED_TRACE(target);
        const auto record = analyzer_.analyze(target);
        EXPECT_EQ(record["chain"], FeatureRecord::array());
        EXPECT_EQ(record["cross_domain_ratio"], 0.0);
        ASSERT_TRUE(record.contains("error"));
        EXPECT_FALSE(record["error"].get<std::string>().empty());
    }
}

TEST(RedirectAnalyzer, RedirectsIntoTheInternalNetworkOrToOtherSchemesAreFailures) {
    TestHttpServer service;
    service.routes().Get("/admin", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("deleted", "text/plain");
    });
    service.start(net::testing::internal_service_address);
    TestHttpServer site;
    site.routes().Get("/internal",
                      [&service](const httplib::Request&, httplib::Response& response) {
                          response.set_redirect(service.url("/admin"));
                      });
    site.routes().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
    site.start();
    const RedirectAnalyzer analyzer(
        {.is_internal = net::testing::is_internal_beside_loopback_internet});
    EXPECT_EQ(analyzer.analyze(site.url("/internal")),
              failure_record("Redirect into the internal network refused: '" +
                             service.url("/admin") + "'"));
    EXPECT_EQ(analyzer.analyze(site.url("/file")),
              failure_record("No connection adapters were found for 'file:///etc/passwd'"));
    EXPECT_EQ(service.request_count(), 0u);
}

TEST(RedirectAnalyzer, AnUnreachableServerIsAFailure) {
    TestHttpServer closed;
    closed.start();
    const auto target = closed.url("/");
    closed.stop();
    const auto record = RedirectAnalyzer().analyze(target);
    ASSERT_TRUE(record.contains("error"));
    EXPECT_FALSE(record["error"].get<std::string>().empty());
    EXPECT_EQ(record["chain"], FeatureRecord::array());
}

}  // namespace
}  // namespace tavrion::engine

// Both fetching analyzers verify certificates: a server the trusted roots do
// not vouch for is a failure, one they do is fetched.
#include <gtest/gtest.h>
#include <string>

#include "engine/content_analyzer.h"
#include "engine/redirect_analyzer.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"

namespace tavrion::engine {
namespace {

using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestHttpServer;

class HttpsFetchTest : public testing::Test {
  protected:
    void SetUp() override {
        site_.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Strict-Transport-Security", "max-age=63072000");
            response.set_content("<script>eval(atob('YQ=='))</script>", "text/html");
        });
        site_.start();
    }

    net::HttpClientOptions trusting_the_site() const {
        return {.ca_bundle = authority_.certificate_file()};
    }

    TemporaryFolder folder_;
    TestCertificateAuthority authority_{folder_.path(), "engine", {{"CN", "Engine Test CA"}}};
    TestHttpServer site_{authority_.issue("site", {})};
};

TEST_F(HttpsFetchTest, RedirectAnalyzerVerifiesTheServer) {
    const auto untrusted = RedirectAnalyzer().analyze(site_.url("/"));
    EXPECT_EQ(untrusted["chain"], FeatureRecord::array());
    EXPECT_TRUE(untrusted.contains("error"));

    const auto trusted = RedirectAnalyzer(trusting_the_site()).analyze(site_.url("/"));
    EXPECT_EQ(trusted["chain"], FeatureRecord::array({site_.url("/")}));
    EXPECT_FALSE(trusted.contains("error"));
}

TEST_F(HttpsFetchTest, ContentAnalyzerVerifiesTheServer) {
    const auto untrusted = ContentAnalyzer().analyze(site_.url("/"));
    EXPECT_EQ(untrusted["security_headers_score"], 0);
    EXPECT_EQ(untrusted["js_obfuscation"], false);

    const auto trusted = ContentAnalyzer(trusting_the_site()).analyze(site_.url("/"));
    EXPECT_EQ(trusted["security_headers_score"], 30);
    EXPECT_EQ(trusted["js_obfuscation"], true);
}

// The certificate names localhost and 127.0.0.1 only.
TEST_F(HttpsFetchTest, TheHostNameMustMatchTheCertificate) {
    const auto record =
        RedirectAnalyzer(trusting_the_site()).analyze(site_.url("/", "other.localhost"));
    EXPECT_TRUE(record.contains("error"));
}

}  // namespace
}  // namespace tavrion::engine

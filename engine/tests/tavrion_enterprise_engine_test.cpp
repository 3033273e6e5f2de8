#include "engine/tavrion_enterprise_engine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "net/testing/test_http_server.h"

namespace tavrion::engine {
namespace {

const std::string kPrivateAddress = "Il dominio redireziona a IP privati (SSRF Attack).";
const std::string kObfuscation = "Trovato JavaScript offuscato (Possibile Drive-by Download).";
const std::string kRiskyFile =
    "Il link punta direttamente ad un file eseguibile o compresso a rischio.";
const std::string kBadReputation = "Pessima reputazione rilevata nei Threat Feeds globali.";

std::vector<std::string> keys_of(const FeatureRecord& record) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) {
        keys.push_back(key);
    }
    return keys;
}

TEST(TavrionEnterpriseEngine, ScansATargetWithAllSixAnalyzers) {
    net::testing::TestHttpServer site;
    site.routes().Get("/get/setup.exe", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<script>eval(atob('YQ=='))</script> login", "text/html");
    });
    site.start();
    const auto target = site.url("/get/setup.exe");
    const auto result = TavrionEnterpriseEngine().scan_target(target);

    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"url", "final_score", "classification",
                                                         "features", "explanations"}));
    EXPECT_EQ(
        keys_of(result["features"]),
        (std::vector<std::string>{"url", "domain", "redirect", "content", "files", "reputation"}));
    EXPECT_EQ(result["url"], target);
    const auto& features = result["features"];
    EXPECT_EQ(features["url"]["domain"], "127.0.0.1:" + std::to_string(site.port()));
    // The domain keeps its port; the look-up asks for the host alone.
    EXPECT_EQ(features["domain"]["resolved_ip"], "127.0.0.1");
    EXPECT_EQ(features["domain"]["is_loopback"], true);
    EXPECT_EQ(features["redirect"]["chain"], FeatureRecord::array({target}));
    EXPECT_EQ(features["content"]["phishing_patterns"], FeatureRecord::array({"login"}));
    EXPECT_EQ(features["files"]["file_risk_score"], 80);
    EXPECT_EQ(features["reputation"]["reputation_score"], 0);
    // 100 + 30 + 80 is held at 100.
    EXPECT_EQ(result["final_score"], 100);
    EXPECT_EQ(result["classification"], "MALICIOUS");
    EXPECT_EQ(result["explanations"],
              FeatureRecord::array({kPrivateAddress, kObfuscation, kRiskyFile}));
}

TEST(TavrionEnterpriseEngine, ARejectedAddressStillGetsAFullResult) {
    const std::string target = "http://[::1/phish";
    const auto result = TavrionEnterpriseEngine().scan_target(target);
    const auto& features = result["features"];

    FeatureRecord rejected;
    rejected["error"] = "Invalid URL format or Punycode";
    EXPECT_EQ(features["url"], rejected);
    EXPECT_EQ(features["domain"]["resolved_ip"], nullptr);
    EXPECT_TRUE(features["redirect"].contains("error"));
    EXPECT_EQ(features["content"]["js_obfuscation"], false);
    EXPECT_EQ(features["files"]["is_executable"], false);
    EXPECT_EQ(result["final_score"], 50);
    EXPECT_EQ(result["classification"], "SUSPICIOUS");
    EXPECT_EQ(result["explanations"], FeatureRecord::array({kBadReputation}));
}

}  // namespace
}  // namespace tavrion::engine

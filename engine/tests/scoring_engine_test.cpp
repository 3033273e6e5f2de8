#include "engine/scoring_engine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::engine {
namespace {

const std::string kRiskyTld = "TLD identificato come ad alto rischio (Spam/Malware).";
const std::string kTyposquatting = "Typosquatting rilevato: Potenziale imitazione di google.com.";
const std::string kPrivateAddress = "Il dominio redireziona a IP privati (SSRF Attack).";
const std::string kObfuscation = "Trovato JavaScript offuscato (Possibile Drive-by Download).";
const std::string kRiskyFile =
    "Il link punta direttamente ad un file eseguibile o compresso a rischio.";
const std::string kBadReputation = "Pessima reputazione rilevata nei Threat Feeds globali.";

// The six records as the analyzers would give them, each on its own key.
struct Records {
    FeatureRecord url = FeatureRecord::object();
    FeatureRecord domain = FeatureRecord::object();
    FeatureRecord redirect = FeatureRecord::object();
    FeatureRecord content = FeatureRecord::object();
    FeatureRecord file = FeatureRecord::object();
    FeatureRecord reputation = FeatureRecord::object();
};

Records risky_tld(Records r = {}) {
    r.url["is_risky_tld"] = true;
    return r;
}
Records typosquatting(Records r = {}) {
    r.url["typosquatting"] = "Potenziale imitazione di google.com";
    return r;
}
Records private_address(Records r = {}) {
    r.domain["is_loopback"] = true;
    return r;
}
Records obfuscation(Records r = {}) {
    r.content["js_obfuscation"] = true;
    return r;
}
Records risky_file(Records r = {}) {
    r.file["is_executable"] = true;
    r.file["file_risk_score"] = 80;
    return r;
}
Records reputation(int score, Records r = {}) {
    r.reputation["reputation_score"] = score;
    return r;
}
Records harmless_findings() {
    Records r;
    r.url["suspicious_chars_found"] = {"%2F", "@"};
    r.url["typosquatting"] = "";
    r.redirect["cross_domain_ratio"] = 1.0;
    r.redirect["error"] = "404 Client Error: Not Found for url: http://x.example/";
    r.content["security_headers_score"] = 60;
    r.content["phishing_patterns"] = {"password", "login"};
    r.content["hidden_iframes"] = true;
    r.file["is_executable"] = false;
    r.file["file_risk_score"] = 80;
    return r;
}

struct ScoreCase {
    const char* why;
    Records records;
    int score;
    const char* classification;
    std::vector<std::string> explanations;
};

TEST(ScoringEngine, RulesSumClampAndClassify) {
    FeatureRecord rejected_url;
    rejected_url["error"] = "Invalid URL format or Punycode";
    Records executable_without_score;
    executable_without_score.file["is_executable"] = true;

    const std::vector<ScoreCase> cases{
        {"nothing found", {}, 0, "SAFE", {}},
        {"only obfuscated script: 30 is still safe", obfuscation(), 30, "SAFE", {kObfuscation}},
        {"only a risky TLD", risky_tld(), 20, "SAFE", {kRiskyTld}},
        {"only typosquatting", typosquatting(), 40, "SUSPICIOUS", {kTyposquatting}},
        {"only a bad reputation", reputation(100), 50, "SUSPICIOUS", {kBadReputation}},
        {"a reputation of exactly 50 is not bad", reputation(50), 0, "SAFE", {}},
        {"a reputation of 51 is", reputation(51), 50, "SUSPICIOUS", {kBadReputation}},
        {"risky TLD and obfuscated script",
         risky_tld(obfuscation()),
         50,
         "SUSPICIOUS",
         {kRiskyTld, kObfuscation}},
        {"typosquatting and obfuscated script: 70 is the first malicious score",
         typosquatting(obfuscation()),
         70,
         "MALICIOUS",
         {kTyposquatting, kObfuscation}},
        {"only a risky file link", risky_file(), 80, "MALICIOUS", {kRiskyFile}},
        {"a file link without its score fires for 0 points",
         executable_without_score,
         0,
         "SAFE",
         {kRiskyFile}},
        {"only a private address", private_address(), 100, "MALICIOUS", {kPrivateAddress}},
        {"all six: 320 is held at 100, explanations in rule order",
         reputation(100, risky_file(obfuscation(private_address(typosquatting(risky_tld()))))),
         100,
         "MALICIOUS",
         {kRiskyTld, kTyposquatting, kPrivateAddress, kObfuscation, kRiskyFile, kBadReputation}},
        {"redirects, headers, sequences, words and frames weigh nothing",
         harmless_findings(),
         0,
         "SAFE",
         {}},
        {"a rejected address fires neither address rule",
         Records{.url = rejected_url, .file = risky_file().file},
         80,
         "MALICIOUS",
         {kRiskyFile}},
    };
    const ScoringEngine scoring;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        const auto& r = row.records;
        const auto verdict = scoring.compute_final_score(r.url, r.domain, r.redirect, r.content,
                                                         r.file, r.reputation);
        EXPECT_EQ(verdict.final_score, row.score);
        EXPECT_EQ(verdict.classification, row.classification);
        EXPECT_EQ(verdict.explanations, row.explanations);
    }
}

}  // namespace
}  // namespace tavrion::engine

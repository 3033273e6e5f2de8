// Runs the real tavrion_engine program and checks what it prints.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/feature_record.h"
#include "engine/sample_target.h"
#include "engine/url_analyzer.h"

namespace tavrion::engine {
namespace {

const std::string kPrivateAddress = "Il dominio redireziona a IP privati (SSRF Attack).";
const std::string kObfuscation = "Trovato JavaScript offuscato (Possibile Drive-by Download).";

// What the program prints last when neither the look-up nor the archive's page
// fires a rule; those rules' explanations would stand before the two here.
constexpr std::string_view kTailBeforeExplanations = R"(    "files": {
      "is_executable": true,
      "file_risk_score": 80
    },
    "reputation": {
      "reputation_score": 100,
      "reputation_confidence": 0.8
    }
  },
  "explanations": [
)";
constexpr std::string_view kLastExplanations =
    R"(    "Il link punta direttamente ad un file eseguibile o compresso a rischio.",
    "Pessima reputazione rilevata nei Threat Feeds globali."
  ]
}
)";

struct ProgramRun {
    std::string output;
    int exit_status = -1;
};

// The sample target names real hosts. Where the test may make a network
// namespace of its own (as root, in CI), the program runs in one with no
// network at all, so that not even a name query leaves the machine.
std::string network_isolation_prefix() {
    static const bool isolated = std::system("unshare --net true >/dev/null 2>&1") == 0;
    return isolated ? "unshare --net " : "";
}

ProgramRun run_engine(const std::string& arguments) {
    const std::string command =
        network_isolation_prefix() + "'" + TAVRION_ENGINE_PROGRAM + "' " + arguments;
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

FeatureRecord sample_url_record() {
    FeatureRecord record;
    record["protocol"] = "http";
    record["domain"] = kSampleHost;
    record["path_length"] = 10;
    record["query_length"] = 0;
    record["original_archive_target"] = sample_archived_address();
    record["suspicious_chars_found"] = FeatureRecord::array();
    record["is_risky_tld"] = false;
    record["typosquatting"] = nullptr;
    return record;
}

TEST(ConsoleProgram, SampleHostLooksLikePhishingAndImitatesNoBrand) {
    EXPECT_NE(kSampleHost.find("phish"), std::string_view::npos);
    EXPECT_TRUE(kSampleHost.ends_with(".com"));
    const UrlAnalyzer analyzer;
    for (const auto& brand : analyzer.protected_domains()) {
        EXPECT_EQ(kSampleHost.find(brand), std::string_view::npos) << brand;
    }
    EXPECT_EQ(sample_target(), "https://web.archive.org/web/20230101/http://" +
                                   std::string(kSampleHost) + "/login.exe");
}

TEST(ConsoleProgram, PrintsTheVerdictOnTheSampleTarget) {
    // Arguments other than --help and --version are ignored.
    const auto run = run_engine("--verbose extra");
    ASSERT_EQ(run.exit_status, 0);
    ASSERT_FALSE(run.output.empty());
    for (const char c : run.output) {
        ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~'))
            << "not printable ASCII: " << static_cast<int>(c);
    }
    ASSERT_TRUE(run.output.ends_with("}\n"));

    const auto result = FeatureRecord::parse(run.output);
    EXPECT_EQ(result["url"], sample_target());
    EXPECT_EQ(result["features"]["url"], sample_url_record());
    EXPECT_EQ(result["features"]["files"]["is_executable"], true);
    EXPECT_EQ(result["features"]["files"]["file_risk_score"], 80);
    EXPECT_EQ(result["features"]["reputation"]["reputation_score"], 100);
    EXPECT_EQ(result["final_score"], 100);
    EXPECT_EQ(result["classification"], "MALICIOUS");
    EXPECT_NE(run.output.find(R"("cross_domain_ratio": 0.0,)"), std::string::npos);

    // Whatever the network gives, only the look-up and page rules may add lines.
    const auto explanations = result["explanations"].get<std::vector<std::string>>();
    ASSERT_GE(explanations.size(), 2u);
    const std::vector<std::string> earlier(explanations.begin(), explanations.end() - 2);
    const std::vector<std::vector<std::string>> allowed{
        {}, {kPrivateAddress}, {kObfuscation}, {kPrivateAddress, kObfuscation}};
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), earlier), allowed.end());

    std::string tail(kTailBeforeExplanations);
    for (const auto& explanation : earlier) {
        tail += "    \"" + explanation + "\",\n";
    }
    tail += kLastExplanations;
    EXPECT_TRUE(run.output.ends_with(tail)) << run.output;
}

}  // namespace
}  // namespace tavrion::engine

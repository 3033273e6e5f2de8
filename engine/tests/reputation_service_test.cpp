#include "engine/reputation_service.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavrion::engine {
namespace {

TEST(ReputationService, JudgesTheWholeTargetNotTheDomain) {
    struct Case {
        const char* domain;
        const char* target;
        int score;
    };
    const std::vector<Case> cases{
        {"x.example", "https://web.archive.org/web/2023/http://phish.example/", 100},
        {"clean.example", "https://phishtank.example/web/2023/http://clean.example/", 100},
        {"x.example", "http://x.example/?ref=MALWARE-report", 100},
        {"phish.example", "http://x.example/", 0},  // the domain alone does not count
        {"x.example", "http://x.example/fish", 0},
    };
    const ReputationService service({"https://feeds.example/list.txt"});
    for (const auto& row : cases) {
        SCOPED_TRACE(row.target);
        FeatureRecord expected;
        expected["reputation_score"] = row.score;
        expected["reputation_confidence"] = 0.8;
        EXPECT_EQ(service.analyze(row.domain, row.target), expected);
    }
}

}  // namespace
}  // namespace tavrion::engine

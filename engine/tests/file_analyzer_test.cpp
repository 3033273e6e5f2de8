#include "engine/file_analyzer.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavrion::engine {
namespace {

TEST(FileAnalyzer, JudgesTheTextAfterTheLastDot) {
    struct Case {
        const char* target;
        bool executable;
    };
    const std::vector<Case> cases{
        {"http://files.example/setup.exe", true},
        {"http://files.example/Setup.MSI", true},
        {"https://web.archive.org/web/20230101/http://x.example/tool.ps1", true},
        {"http://files.example/setup.exe?lang=it", false},  // the query follows the name
        {"http://files.example/get?name=setup.exe", true},  // the query value is the name
        {"http://files.example/a.zip#top", false},
        {"http://download.zip", true},  // a host whose TLD is a listed extension
        {"http://download.zip/", false},
        {"http://files.example/report.pdf", false},
        {"http://files.example/exe", false},
        {"no dot at all", false},
    };
    const FileAnalyzer analyzer;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.target);
        FeatureRecord expected;
        expected["is_executable"] = row.executable;
        expected["file_risk_score"] = row.executable ? 80 : 0;
        EXPECT_EQ(analyzer.analyze(row.target), expected);
    }
}

}  // namespace
}  // namespace tavrion::engine

#include "text/standard_options.h"

#include <gtest/gtest.h>
#include <vector>

#include "tavrion_version.h"

namespace tavrion::text {
namespace {

TEST(StandardOptions, TheFirstOneAskedForBeforeTheOptionsEnd) {
    struct Case {
        std::vector<std::string> arguments;
        StandardOption expected;
    };
    const Case cases[] = {
        {{}, StandardOption::none},
        {{"https://a.example"}, StandardOption::none},
        {{"--json", "--help"}, StandardOption::help},
        {{"-h"}, StandardOption::help},
        {{"--version"}, StandardOption::version},
        {{"-V", "--help"}, StandardOption::version},
        // After "--" every argument is an address, even "-V".
        {{"--", "-V", "--help"}, StandardOption::none},
        // Only the whole word: "-v" and "--versions" are not it.
        {{"-v", "--versions", "--helpme"}, StandardOption::none},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(standard_option(row.arguments), row.expected);
    }
}

TEST(StandardOptions, VersionTextNamesTheProgramAndTheBuildsVersion) {
    EXPECT_EQ(version_text("tavrion_scan"),
              "tavrion_scan (Tavrion) " + std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace tavrion::text

#include "scanner/blacklist/blacklist_patterns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrion::scanner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BlacklistPatterns, TextsAndPatternMembersInDocumentOrder) {
    const auto blacklist = storage::Json::parse(R"([
        "evil.example",
        {"pattern": "^phish[0-9]+\\."},
        {"pattern": ""},
        "",
        {"pattern": 7},
        {"domain": "ignored.example"},
        42,
        null,
        ["nested.example"],
        "last.example"
    ])");
    EXPECT_THAT(blacklist_patterns(blacklist),
                ElementsAre("evil.example", "^phish[0-9]+\\.", "last.example"));
    EXPECT_THAT(blacklist_patterns(storage::Json::parse(R"({"pattern": "evil.example"})")),
                IsEmpty());
}

TEST(BlacklistPatterns, SearchIsUnanchoredCaseSensitiveRegularExpression) {
    struct Case {
        const char* pattern;
        const char* domain;
        PatternSearch expected;
    };
    const Case cases[] = {
        {"evil.example", "www.evil.example:8080", PatternSearch::found},
        {"evil.example", "evilXexample", PatternSearch::found},  // the dot matches any character
        {"evil\\.example", "evilXexample", PatternSearch::not_found},
        {"evil.example", "EVIL.EXAMPLE", PatternSearch::not_found},
        {"^(shop|store)[0-9]{2}\\.", "store42.example", PatternSearch::found},
        {"^(shop|store)[0-9]{2}\\.", "my-store42.example", PatternSearch::not_found},
        {"\\bpay\\b", "pay.example", PatternSearch::found},
        {"xn--bcher-kva", "xn--bcher-kva.de", PatternSearch::found},
        {"(", "anything", PatternSearch::invalid},
        {"[a-", "anything", PatternSearch::invalid},
        {"a{2,1}", "aaa", PatternSearch::invalid},
        // Exponential backtracking: cut off instead of hanging the scan.
        {"^(a|a)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.localhost",
         PatternSearch::too_slow},
        {"^(\\w+\\s?)*$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", PatternSearch::too_slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.domain);
        EXPECT_EQ(search_pattern(c.pattern, c.domain), c.expected);
    }
}

}  // namespace
}  // namespace tavrion::scanner

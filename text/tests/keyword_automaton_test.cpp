#include "text/keyword_automaton.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <utility>

namespace tavrion::text {
namespace {

using Match = std::pair<std::size_t, std::size_t>;  // pattern, end

std::vector<Match> matches_of(const KeywordAutomaton& automaton, std::string_view text) {
    std::vector<Match> matches;
    automaton.for_each_match(
        text, [&](std::size_t pattern, std::size_t end) { matches.emplace_back(pattern, end); });
    std::ranges::sort(matches);
    return matches;
}

std::vector<Match> sorted(std::vector<Match> matches) {
    std::ranges::sort(matches);
    return matches;
}

// Every occurrence by brute force, pattern indices from `first_index`; with
// an ignored byte, on the text and patterns without it, ends mapped back to
// the original text.
std::vector<Match> reference_matches(std::span<const std::string_view> patterns,
                                     std::string_view text, std::size_t first_index = 0,
                                     std::optional<char> ignored = std::nullopt) {
    std::string kept;
    std::vector<std::size_t> original_end;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!ignored || text[i] != *ignored) {
            kept += text[i];
            original_end.push_back(i + 1);
        }
    }
    std::vector<Match> matches;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        std::string pattern(patterns[p]);
        if (ignored) {
            std::erase(pattern, *ignored);
        }
        if (pattern.empty()) {
            continue;
        }
        for (auto at = kept.find(pattern); at != std::string::npos;
             at = kept.find(pattern, at + 1)) {
            matches.emplace_back(first_index + p, original_end[at + pattern.size() - 1]);
        }
    }
    return matches;
}

TEST(KeywordAutomatonTest, ReportsOverlappingAndNestedOccurrences) {
    const std::vector<std::string_view> patterns{"privacy policy", "privacy", "policy", "cy p",
                                                 "y"};
    const KeywordAutomaton automaton(patterns);
    const std::string_view text = "privacy policy";
    EXPECT_EQ(matches_of(automaton, text),
              (std::vector<Match>{{0, 14}, {1, 7}, {2, 14}, {3, 9}, {4, 7}, {4, 14}}));
    EXPECT_EQ(automaton.pattern_length(0), 14u);
}

TEST(KeywordAutomatonTest, DuplicateAndEmptyPatterns) {
    const std::vector<std::string_view> patterns{"p2p", "", "p2p"};
    const KeywordAutomaton automaton(patterns);
    EXPECT_EQ(matches_of(automaton, "p2p2p"), (std::vector<Match>{{0, 3}, {0, 5}, {2, 3}, {2, 5}}));
    EXPECT_TRUE(matches_of(automaton, "").empty());
    EXPECT_TRUE(matches_of(KeywordAutomaton({}), "anything").empty());
}

TEST(KeywordAutomatonTest, IgnoredByteIsSkippedAndOccurrenceReportedOnce) {
    const std::vector<std::string_view> exact{"a b"};
    const std::vector<std::string_view> ignoring{R"(on="return false")", "ab", " "};
    const KeywordAutomaton automaton(exact, ignoring, ' ');
    EXPECT_EQ(matches_of(automaton, R"(o n = "return  false"   x)"), (std::vector<Match>{{1, 21}}));
    EXPECT_EQ(matches_of(automaton, "a b  ab   "), (std::vector<Match>{{0, 3}, {2, 3}, {2, 7}}));
    EXPECT_TRUE(matches_of(automaton, "a\tb").empty());
    EXPECT_EQ(automaton.pattern_length(1), 17u);
}

// Long random texts over a small alphabet put occurrences on both sides of
// every stretch boundary, inside runs of ignored bytes included.
TEST(KeywordAutomatonTest, MatchesBruteForceOnLongTexts) {
    const std::vector<std::string_view> patterns{"a",   "ab",  "aba",  "abab", "babb",
                                                 "b a", "cab", "aaaa", "bcb",  "abcabcabc"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> letter(0, 3);
    for (const std::size_t length : {0u, 1u, 17u, 4095u, 4096u, 4099u, 20011u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += "abc "[letter(random)];
        }
        SCOPED_TRACE(length);
        EXPECT_EQ(matches_of(KeywordAutomaton(patterns), text),
                  sorted(reference_matches(patterns, text)));
        std::vector<Match> both = reference_matches(patterns, text);
        const std::vector<Match> ignoring = reference_matches(patterns, text, patterns.size(), ' ');
        both.insert(both.end(), ignoring.begin(), ignoring.end());
        EXPECT_EQ(matches_of(KeywordAutomaton(patterns, patterns, ' '), text), sorted(both));
    }
}

TEST(KeywordAutomatonTest, MatchesMultiByteUtf8Patterns) {
    const std::vector<std::string_view> patterns{"è infetto", "\xC3"};
    const KeywordAutomaton automaton(patterns);
    EXPECT_EQ(matches_of(automaton, "pc è infetto"), (std::vector<Match>{{0, 13}, {1, 4}}));
}

}  // namespace
}  // namespace tavrion::text

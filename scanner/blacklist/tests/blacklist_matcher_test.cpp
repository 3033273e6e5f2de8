#include "scanner/blacklist/blacklist_matcher.h"

#include <gtest/gtest.h>
#include <random>

namespace tavrion::scanner {
namespace {

using storage::Json;

// What trying every pattern in document order gives.
BlacklistSearch one_by_one(const Json& blacklist, std::string_view domain) {
    BlacklistSearch result;
    for (const std::string& pattern : blacklist_patterns(blacklist)) {
        const PatternSearch outcome = search_pattern(pattern, domain);
        if (outcome == PatternSearch::found) {
            result.match = pattern;
            return result;
        }
        if (outcome != PatternSearch::not_found) {
            result.skipped.push_back({pattern, outcome});
        }
    }
    return result;
}

std::string describe(const BlacklistSearch& search) {
    std::string text = search.match ? "match '" + *search.match + "'" : "no match";
    for (const SkippedPattern& skipped : search.skipped) {
        text += ", skipped '" + skipped.pattern + "' (" +
                std::to_string(static_cast<int>(skipped.outcome)) + ")";
    }
    return text;
}

void expect_same_as_one_by_one(const Json& blacklist, const std::vector<std::string>& domains) {
    const BlacklistMatcher matcher(std::make_shared<const Json>(blacklist));
    for (const std::string& domain : domains) {
        const std::string expected = describe(one_by_one(blacklist, domain));
        ASSERT_EQ(describe(matcher.search(domain)), expected)
            << "domain '" << domain << "' in " << blacklist.dump();
    }
}

TEST(BlacklistMatcher, GivesTheFirstPatternAndTheUnsearchableOnesBeforeIt) {
    struct Case {
        const char* name;
        const char* blacklist;
        const char* domain;
    };
    const Case cases[] = {
        {"a dot matches any character", R"(["shop.example"])", "shopXexample.com"},
        {"but no line break", R"(["shop.example"])", "shop\nexample"},
        {"nor a line separator", R"(["a.b", "c..d"])",
         "a\u2028b c\r\x85"
         "d"},
        {"letter case counts", R"(["shop.example"])", "SHOP.EXAMPLE"},
        {"an invalid pattern before the match", R"(["(", "evil.example"])", "evil.example"},
        {"an invalid pattern after the match", R"(["evil.example", "["])", "evil.example"},
        {"a regex first in order wins", R"(["^ev[a-z]+", "evil.example"])", "evil.example"},
        {"a plain pattern first in order wins", R"(["evil.example", "^ev[a-z]+"])", "evil.example"},
        {"dots alone need as many characters", R"(["......", "..."])", "abcd"},
        {"object entries", R"([{"pattern": "b.d"}, 7, "", {"pattern": "a"}])", "abcd"},
        {"a malformed domain byte is one character", R"(["a.b"])",
         "a\xFF"
         "b"},
        {"code points, not bytes", R"(["a.b", "\u00E8", "x.\uD83D\uDE00"])",
         "a\u00E9b x\U0001F600\U0001F600"},
        {"a slow pattern before the match", R"(["^(a|a)+$", "aaaa"])",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa."},
        {"no list", R"({"pattern": "a"})", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_as_one_by_one(Json::parse(c.blacklist), {c.domain});
    }
}

// Random lists over a small alphabet, so that patterns share stretches and
// match often, with a few regular expressions and invalid ones among them.
class GeneratedLists {
  public:
    GeneratedLists(double regex_share, int shortest_pattern, int longest_pattern,
                   int longest_domain)
        : regex_share_(regex_share),
          shortest_pattern_(shortest_pattern),
          longest_pattern_(longest_pattern),
          longest_domain_(longest_domain) {}

    std::string pattern() {
        if (chance(random_) < regex_share_) {
            return pick(kRegexes);
        }
        return text(shortest_pattern_, longest_pattern_, kPatternAlphabet);
    }
    std::string domain() { return text(0, longest_domain_, kDomainAlphabet); }
    Json list(int length) {
        Json blacklist = Json::array();
        for (int n = 0; n < length; ++n) {
            blacklist.push_back(pattern());
        }
        return blacklist;
    }

  private:
    inline static const std::vector<std::string> kPatternAlphabet = {
        "a", "b", "a", "b", ".", ".", "-", "\u00E8", "\U0001F600", " "};
    inline static const std::vector<std::string> kDomainAlphabet = {
        "a", "b", "a", "b", ".", "-", "\u00E8", "\U0001F600", " ", "X", "\n", "\u2028", "\xFF"};
    inline static const std::vector<std::string> kRegexes = {
        "a+b", "^a", "b$", "(a|b)b", "[ab]{3}", "\\.", "a\\b", "(", "[a-", "a{2,1}", "a.*b"};

    const std::string& pick(const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }
    std::string text(int shortest, int longest, const std::vector<std::string>& alphabet) {
        std::string out;
        for (int n = std::uniform_int_distribution<int>(shortest, longest)(random_); n > 0; --n) {
            out += pick(alphabet);
        }
        return out;
    }

    double regex_share_;
    int shortest_pattern_;
    int longest_pattern_;
    int longest_domain_;
    std::mt19937 random_{7};
    std::uniform_real_distribution<double> chance{0.0, 1.0};
};

TEST(BlacklistMatcher, GeneratedListsGiveWhatOneByOneGives) {
    GeneratedLists generate(0.1, 1, 7, 24);
    for (int round = 0; round < 1500; ++round) {
        const Json blacklist = generate.list(1 + round % 40);
        std::vector<std::string> domains;
        for (int n = 0; n < 10; ++n) {
            domains.push_back(generate.domain());
        }
        expect_same_as_one_by_one(blacklist, domains);
    }
}

// Thousands of patterns share hash slots and stretches.
TEST(BlacklistMatcher, ALargeGeneratedListGivesWhatOneByOneGives) {
    GeneratedLists generate(0.0, 5, 12, 60);
    const Json blacklist = generate.list(4000);
    std::vector<std::string> domains;
    for (int n = 0; n < 40; ++n) {
        domains.push_back(generate.domain());
    }
    expect_same_as_one_by_one(blacklist, domains);
}

}  // namespace
}  // namespace tavrion::scanner

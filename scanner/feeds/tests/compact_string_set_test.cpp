/*
 * Exercises the string set through inserts, exact look-ups and prefix look-ups, and the running
 * hash on its own. Hand-picked entries cover the edge lengths, while a random run checks the set
 * against a std::unordered_set that receives the same inserts. The prefix cases pair a text with
 * the answer expected from a set of four entries.
 */
#include "scanner/feeds/compact_string_set.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrion::scanner {
namespace {

TEST(CompactStringSet, HoldsDistinctEntriesOfEveryLength) {
    // Lengths around the one- and two-byte length prefixes, and the empty entry.
    const std::vector<std::string> entries{"",
                                           "a",
                                           "example.com",
                                           std::string(127, 'x'),
                                           std::string(128, 'x'),
                                           std::string(16'383, 'y'),
                                           std::string(16'384, 'y'),
                                           std::string("nul\0inside", 10)};
    CompactStringSet set;
    // The first pass must report each entry as new and the second as a duplicate, the empty entry
    // included. The second pass runs after all inserts, so it also shows that later entries left
    // the earlier ones findable.
    for (const std::string& entry : entries) {
        EXPECT_TRUE(set.insert(entry)) << entry.size();
    }
    for (const std::string& entry : entries) {
        EXPECT_FALSE(set.insert(entry)) << entry.size();
        EXPECT_TRUE(set.contains(entry)) << entry.size();
    }
    EXPECT_EQ(set.size(), entries.size());
    EXPECT_EQ(set.longest(), 16'384U);
    EXPECT_FALSE(set.contains("Example.com"));  // letter case counts
    EXPECT_FALSE(set.contains(std::string(129, 'x')));
    // These three characters are the part of the stored ten before its zero byte; a set that
    // stopped at the zero would wrongly find them.
    EXPECT_FALSE(set.contains(std::string("nul", 3)));
}

TEST(CompactStringSet, EmptySetContainsNothing) {
    const CompactStringSet set;
    EXPECT_FALSE(set.contains(""));
    EXPECT_FALSE(set.contains("a"));
    EXPECT_EQ(set.longest(), 0U);
}

// Growth rehashes every entry from the arena: a fault there loses entries
// that a small set still finds.
TEST(CompactStringSet, KeepsEveryEntryThroughGrowthAndReserve) {
    // The fixed seed repeats the same sequence on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 40);
    // Five letters and lengths from 0 make duplicates certain: there is one text of length 0 and
    // only five of length 1, but about 488 rounds for each length.
    std::uniform_int_distribution<int> letter('a', 'e');
    std::unordered_set<std::string> reference;
    CompactStringSet set;
    for (int round = 0; round < 20'000; ++round) {
        std::string entry(static_cast<std::size_t>(length(random)), ' ');
        for (char& c : entry) {
            c = static_cast<char>(letter(random));
        }
        // Reserving halfway, with thousands of entries already held, checks that they survive the
        // move and that duplicates are still recognised afterwards.
        if (round == 10'000) {
            set.reserve(50'000, 1'000'000);
        }
        EXPECT_EQ(set.insert(entry), reference.insert(entry).second);
    }
    EXPECT_EQ(set.size(), reference.size());
    // Duplicates add nothing to the total, so it is summed over the distinct entries of the
    // reference.
    std::size_t characters = 0;
    for (const std::string& entry : reference) {
        ASSERT_TRUE(set.contains(entry)) << entry;
        characters += entry.size();
    }
    EXPECT_EQ(set.characters(), characters);
}

// Prefixes are read in batches of 32 lengths: entries end on either side of
// each batch's edge.
TEST(CompactStringSet, FindsAnEntryThatIsAPrefixOfTheText) {
    // The entry lengths are 3, 33, 65 and 32: within the first batch, one past it, one past the
    // second, and exactly at an edge.
    CompactStringSet set;
    for (const std::string& entry : {std::string("abc"), std::string(33, 'x'),
                                     std::string(64, 'y') + "z", std::string(32, 'w')}) {
        set.insert(entry);
    }
    struct Case {
        std::string text;
        bool found;
    };
    const std::vector<Case> cases{
        {"abcdef", true},
        {"abc", true},
        {"ab", false},
        {"", false},
        {std::string(40, 'x'), true},
        {std::string(32, 'x'), false},
        {std::string(32, 'w'), true},
        {std::string(31, 'w'), false},
        {std::string(64, 'y') + "zz", true},
        {std::string(64, 'y'), false},
        {"xabc", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(set.contains_prefix_of(row.text), row.found);
    }

    CompactStringSet long_only;
    long_only.insert("tracker.example");
    // The text is a prefix of the entry here, which is the wrong way round and must not match.
    EXPECT_FALSE(long_only.contains_prefix_of("tracker"));
    EXPECT_FALSE(CompactStringSet().contains_prefix_of("abc"));
}

TEST(TextHash, ExtendingGivesTheHashOfTheWholeText) {
    const std::string text = "www.example.com";
    TextHash hash;
    // After each step the hash covers the first `length` characters, so every prefix is compared
    // with a hash computed in one go.
    for (std::size_t length = 1; length <= text.size(); ++length) {
        hash.extend(text[length - 1]);
        EXPECT_EQ(hash.value(), TextHash::of(text.substr(0, length)).value());
    }
    EXPECT_NE(TextHash::of("ab").value(), TextHash::of("ba").value());
}

}  // namespace
}  // namespace tavrion::scanner

#include "scanner/feeds/piracy_match.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "scanner/feeds/osint_intelligence_db.h"

namespace tavrion::scanner {
namespace {

// The listing rule as a full pass: the rule for one entry, over every entry.
bool listed_by_full_pass(const std::vector<std::string>& entries, const std::string& domain) {
    return std::ranges::any_of(
        entries, [&](const std::string& entry) { return piracy_entry_matches(entry, domain); });
}

std::string random_text(std::mt19937& random, std::size_t max_length) {
    // Few letters and many dots, so that matches inside labels, across
    // labels and at every position are common.
    static constexpr std::string_view alphabet = "ab.";
    std::uniform_int_distribution<std::size_t> length(0, max_length);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text) {
        c = alphabet[pick(random)];
    }
    return text;
}

TEST(PiracyMatch, AgreesWithTheFullPassOnRandomSets) {
    std::mt19937 random(20'261'220);
    int listed = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> entries;
        CompactStringSet set;
        const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 12)(random);
        // Every third round has entries and domains longer than one batch
        // of prefix lookups.
        const bool long_texts = round % 3 == 0;
        for (std::size_t i = 0; i < count; ++i) {
            entries.push_back(random_text(random, long_texts ? 40 : 7));
            set.insert(entries.back());
        }
        for (int query = 0; query < 100; ++query) {
            const std::string domain = random_text(random, long_texts ? 90 : 14);
            const bool expected = listed_by_full_pass(entries, domain);
            ASSERT_EQ(is_piracy_listed_in(set, domain), expected)
                << "domain '" << domain << "', " << entries.size() << " entries";
            listed += expected ? 1 : 0;
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(listed, 3'000);
    EXPECT_LT(listed, 27'000);
}

TEST(PiracyMatch, ListsADomainThroughTheStore) {
    OSINTIntelligenceDB db(storage::Json::object());
    db.add_entries(ThreatSet::piracy_domains, {"", "exam", "1337x.to", "b.c", "tracker.org"});
    struct Case {
        const char* domain;
        bool listed;
    };
    const std::vector<Case> cases{
        {"1337x.to", true},              // equal
        {"www.1337x.to", true},          // a label in front
        {"www.example.com", true},       // an entry may end inside a label
        {"a.b.c.d", true},               // an entry with a dot of its own
        {"my1337x.to", false},           // no dot before the entry
        {"www.tracker.org.evil", true},  // "." + entry anywhere, not only at the end
        {"tracker.orgx", false},         // the whole domain differs
        {"", false},                     // the empty entry lists nothing
        {".", false},
        {"xexam", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.domain);
        EXPECT_EQ(db.is_piracy_listed(row.domain), row.listed);
    }
    EXPECT_FALSE(OSINTIntelligenceDB(storage::Json::object()).is_piracy_listed("a.b"));
}

}  // namespace
}  // namespace tavrion::scanner

#include "scanner/allowlist/allowlist_entry.h"

#include <gtest/gtest.h>

namespace tavrion::scanner {
namespace {

using storage::Json;
using namespace std::chrono_literals;

constexpr UtcTime kNoon{std::chrono::sys_days{std::chrono::year{2027} / 1 / 3} + 12h};

TEST(AllowlistEntry, ADocumentValueIsAnEntryOrSaysWhyNot) {
    struct Case {
        const char* name;
        const char* value;
        const char* problem;  // empty for an entry
    };
    const Case cases[] = {
        {"the least entry", R"({"match": "a.example", "kind": "host"})", ""},
        {"every member", R"({"match": "a.example", "kind": "domain", "findings": ["TLD Rischioso"],
            "expires": "2027-01-03T12:00:00Z", "note": "n", "added": "2027-01-01T00:00:00Z"})",
         ""},
        {"a text", R"("a.example")", "non è un oggetto JSON"},
        {"no match", R"({"kind": "host"})", "manca il testo \"match\""},
        {"an empty match", R"({"match": "", "kind": "host"})", "manca il testo \"match\""},
        {"an unknown kind", R"({"match": "a.example", "kind": "site"})",
         "tipo (\"kind\") sconosciuto"},
        {"no kind", R"({"match": "a.example"})", "tipo (\"kind\") sconosciuto"},
        {"findings as a text", R"({"match": "a", "kind": "host", "findings": "TLD Rischioso"})",
         "\"findings\" non è un elenco di nomi"},
        {"an unreadable expiry", R"({"match": "a", "kind": "host", "expires": "domani"})",
         "data non in formato ISO 8601 UTC"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const AllowlistEntryRead read = read_allowlist_entry(Json::parse(row.value));
        EXPECT_EQ(read.entry.has_value(), std::string_view(row.problem).empty());
        EXPECT_EQ(read.problem, row.problem);
    }
}

TEST(AllowlistEntry, WrittenBackInTheDocumentsFormAndReadAgainAlike) {
    const AllowlistEntry entry{.match = "shop.example.co.uk",
                               .kind = AllowlistKind::domain,
                               .findings = {"TLD Rischioso"},
                               .expires = kNoon,
                               .note = "fornitore",
                               .added = kNoon - 24h};
    const Json written = allowlist_entry_json(entry);
    EXPECT_EQ(written.dump(), R"({"match":"shop.example.co.uk","kind":"domain",)"
                              R"("findings":["TLD Rischioso"],"expires":"2027-01-03T12:00:00Z",)"
                              R"("note":"fornitore","added":"2027-01-02T12:00:00Z"})");
    EXPECT_EQ(read_allowlist_entry(written).entry, entry);
    EXPECT_EQ(allowlist_entry_json({.match = "10.0.0.0/8", .kind = AllowlistKind::network}).dump(),
              R"({"match":"10.0.0.0/8","kind":"network"})");
}

TEST(AllowlistEntry, ExpiryAndTheFindingsItAllows) {
    const AllowlistEntry whole{.match = "a.example", .kind = AllowlistKind::host};
    EXPECT_TRUE(whole.allows("TLD Rischioso"));
    EXPECT_FALSE(whole.expired_at(kNoon));

    const AllowlistEntry some{.match = "a.example",
                              .kind = AllowlistKind::host,
                              .findings = {"TLD Rischioso"},
                              .expires = kNoon};
    EXPECT_TRUE(some.allows("TLD Rischioso"));
    EXPECT_FALSE(some.allows("tld rischioso"));
    EXPECT_FALSE(some.expired_at(kNoon - 1s));
    EXPECT_TRUE(some.expired_at(kNoon));
}

}  // namespace
}  // namespace tavrion::scanner

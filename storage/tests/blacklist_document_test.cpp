#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "storage/blacklist_document.h"
#include "temporary_folder.h"

namespace tavrion::storage {
namespace {

TEST(BlacklistDocument, AnythingButAnArrayCountsAsEmpty) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    EXPECT_EQ(load_blacklist(path), Json::array());
    testing::write_bytes(path, R"({"a.com": true})");
    EXPECT_EQ(load_blacklist(path), Json::array());
}

TEST(BlacklistDocument, AppendKeepsWhatAnotherProgramWroteMeanwhile) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    testing::write_bytes(path, R"(["first.com", {"pattern": "^evil"}])");
    // Another program adds an entry after this one read the document.
    testing::write_bytes(path, R"(["first.com", {"pattern": "^evil"}, "other.com"])");
    const auto change = append_blacklist_entry(path, "mine.com");
    EXPECT_TRUE(change.outcome.written);
    const Json expected = Json::parse(R"(["first.com", {"pattern": "^evil"}, "other.com", "mine.com"])");
    EXPECT_EQ(change.entries, expected);
    EXPECT_EQ(load_blacklist(path), expected);
}

TEST(BlacklistDocument, AppendReplacesAnObjectDocumentByAnArray) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    testing::write_bytes(path, R"({"x": 1})");
    append_blacklist_entry(path, "a.com");
    EXPECT_EQ(testing::read_bytes(path), "[\n    \"a.com\"\n]");
}

TEST(BlacklistDocument, RemoveTakesOnlyTheFirstEqualEntry) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    testing::write_bytes(path, R"(["a.com", 7, "a.com", "b.com"])");
    const auto change = remove_blacklist_entry(path, "a.com");
    EXPECT_EQ(change.entries, Json::parse(R"([7, "a.com", "b.com"])"));
    remove_blacklist_entry(path, "a.com");
    remove_blacklist_entry(path, "b.com");
    remove_blacklist_entry(path, 7);
    EXPECT_EQ(testing::read_bytes(path), "[]");
}

TEST(BlacklistDocument, ReadingTellsAnUnusableDocumentFromAnEmptyList) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    EXPECT_EQ(read_blacklist(path), std::nullopt);
    for (const std::string_view unusable : {"", "[1,", R"({"a.com": true})", "\xEF\xBB\xBF[]"}) {
        SCOPED_TRACE(unusable);
        testing::write_bytes(path, unusable);
        EXPECT_EQ(read_blacklist(path), std::nullopt);
    }
    testing::write_bytes(path, "[]");
    EXPECT_EQ(read_blacklist(path), Json::array());
}

TEST(BlacklistDocument, EditsApplyInOrder) {
    const std::vector<BlacklistEdit> edits{{BlacklistEdit::Kind::append, "c.com"},
                                           {BlacklistEdit::Kind::remove_first_equal, "a.com"},
                                           {BlacklistEdit::Kind::remove_first_equal, "x.com"},
                                           {BlacklistEdit::Kind::append, "a.com"}};
    EXPECT_EQ(apply_blacklist_edits(Json::parse(R"(["a.com", "b.com", "a.com"])"), edits),
              Json::parse(R"(["b.com", "a.com", "c.com", "a.com"])"));
}

TEST(BlacklistDocument, AFailedWriteStillReportsTheIntendedList) {
    testing::TemporaryFolder folder;
    const auto change = append_blacklist_entry(folder / "missing/custom_blacklist.json", "a.com");
    EXPECT_FALSE(change.outcome.written);
    EXPECT_EQ(change.entries, Json::array({"a.com"}));
}

}  // namespace
}  // namespace tavrion::storage

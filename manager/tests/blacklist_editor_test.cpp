#include "manager/blacklist_editor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

#include "storage/tests/temporary_folder.h"

namespace tavrion::manager {
namespace {

using storage::Json;
using storage::testing::read_bytes;
using storage::testing::write_bytes;

class BlacklistEditorTest : public ::testing::Test {
  protected:
    // Another program that edits the document, as the control panel does.
    void another_program_appends(const std::string& entry) {
        ASSERT_TRUE(storage::append_blacklist_entry(db_file, entry).outcome.written);
    }

    Json document() const { return Json::parse(read_bytes(db_file)); }

    storage::testing::TemporaryFolder folder;
    const std::filesystem::path db_file = folder / "custom_blacklist.json";
};

TEST_F(BlacklistEditorTest, AddAppendsAfterEveryEntryAndWritesOtherValuesBackUnchanged) {
    write_bytes(db_file, R"([{"pattern": "^evil", "why": "phishing"}, 7, "a.com"])");
    BlacklistEditor editor(db_file);
    ASSERT_EQ(editor.check_new_site("bücher.de"), SiteCheck::new_site);
    EXPECT_TRUE(editor.append_entry("bücher.de").written);
    // The scanner reads a plain text entry; non-ASCII is escaped.
    EXPECT_EQ(read_bytes(db_file),
              "[\n"
              "    {\n"
              "        \"pattern\": \"^evil\",\n"
              "        \"why\": \"phishing\"\n"
              "    },\n"
              "    7,\n"
              "    \"a.com\",\n"
              "    \"b\\u00fccher.de\"\n"
              "]");
    EXPECT_EQ(editor.db_data(), document());
}

TEST_F(BlacklistEditorTest, DuplicatesAreExactTexts) {
    write_bytes(db_file, R"(["Example.com", "a.com", {"pattern": "b.com"}])");
    BlacklistEditor editor(db_file);
    EXPECT_EQ(editor.check_new_site("a.com"), SiteCheck::already_present);
    EXPECT_EQ(editor.check_new_site("b.com"), SiteCheck::new_site);
    EXPECT_EQ(editor.check_new_site("example.com"), SiteCheck::new_site);
    EXPECT_EQ(editor.check_new_site(""), SiteCheck::nothing_to_add);
    editor.append_entry("example.com");
    EXPECT_EQ(document(), Json::parse(R"(["Example.com", "a.com", {"pattern": "b.com"},
                                          "example.com"])"));
}

TEST_F(BlacklistEditorTest, AnEmptyTextIsADuplicateWhenTheListHoldsAnEmptyEntry) {
    write_bytes(db_file, R"(["a.com", ""])");
    BlacklistEditor editor(db_file);
    EXPECT_EQ(editor.check_new_site(""), SiteCheck::already_present);
}

TEST_F(BlacklistEditorTest, RemoveTakesTheFirstOfTwoCopies) {
    write_bytes(db_file, R"(["a.com", "b.com", "a.com"])");
    BlacklistEditor editor(db_file);
    EXPECT_TRUE(editor.remove_entry(2).written);
    EXPECT_EQ(document(), Json::parse(R"(["b.com", "a.com"])"));
    EXPECT_EQ(editor.db_data(), document());
}

TEST_F(BlacklistEditorTest, AnEmptyListIsWrittenAsTwoBrackets) {
    write_bytes(db_file, R"([{"pattern": "^evil"}])");
    BlacklistEditor editor(db_file);
    editor.remove_entry(0);
    EXPECT_EQ(read_bytes(db_file), "[]");
}

TEST_F(BlacklistEditorTest, AnObjectDocumentShowsEmptyAndTheFirstAddWritesAnArray) {
    write_bytes(db_file, R"({"a.com": true})");
    BlacklistEditor editor(db_file);
    EXPECT_EQ(editor.db_data(), Json::array());
    editor.append_entry("b.com");
    EXPECT_EQ(read_bytes(db_file), "[\n    \"b.com\"\n]");
}

TEST_F(BlacklistEditorTest, AnEntryAnotherProgramAddedAfterStartSurvivesAnAdd) {
    write_bytes(db_file, R"(["a.com"])");
    BlacklistEditor editor(db_file);
    another_program_appends("panel.com");
    EXPECT_TRUE(editor.append_entry("mine.com").written);
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "panel.com", "mine.com"])"));
    EXPECT_EQ(editor.db_data(), document());
}

TEST_F(BlacklistEditorTest, AnEntryAnotherProgramAddedAfterStartSurvivesARemove) {
    write_bytes(db_file, R"(["a.com", "b.com"])");
    BlacklistEditor editor(db_file);
    another_program_appends("panel.com");
    editor.remove_entry(0);
    EXPECT_EQ(document(), Json::parse(R"(["b.com", "panel.com"])"));
}

TEST_F(BlacklistEditorTest, TheDuplicateTestSeesTheDocumentAsItIsNow) {
    BlacklistEditor editor(db_file);
    another_program_appends("panel.com");
    EXPECT_EQ(editor.check_new_site("panel.com"), SiteCheck::already_present);
    EXPECT_EQ(editor.db_data(), Json::array({"panel.com"}));
}

TEST_F(BlacklistEditorTest, AChangeWhoseWriteFailedIsWrittenWithTheNextChange) {
    write_bytes(db_file, R"(["a.com"])");
    BlacklistEditor editor(db_file);
    // A folder in the document's place makes the write fail even for root.
    std::filesystem::remove(db_file);
    std::filesystem::create_directory(db_file);

    const auto failed = editor.append_entry("b.com");
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failed.error, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_EQ(editor.db_data(), Json::parse(R"(["a.com", "b.com"])"));
    EXPECT_EQ(editor.check_new_site("b.com"), SiteCheck::already_present);

    std::filesystem::remove(db_file);
    write_bytes(db_file, R"(["a.com", "panel.com"])");
    EXPECT_TRUE(editor.append_entry("c.com").written);
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "panel.com", "b.com", "c.com"])"));
}

TEST_F(BlacklistEditorTest, AnUnusableDocumentAtWriteTimeNeverEmptiesTheList) {
    write_bytes(db_file, R"(["a.com", "b.com"])");
    BlacklistEditor editor(db_file);
    write_bytes(db_file, "[\"a.com\", damaged");
    editor.append_entry("c.com");
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "b.com", "c.com"])"));
}

}  // namespace
}  // namespace tavrion::manager

#include "manager/blacklist_editor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "storage/blacklist_document.h"
#include "storage/list_writer.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::manager {
namespace {

using storage::Json;
using storage::testing::read_bytes;
using storage::testing::write_bytes;

class BlacklistEditorTest : public ::testing::Test {
  protected:
    // Another program that edits the document, as the control panel does.
    void another_program_appends(const std::string& entry) {
        storage::ListWriter other(db_file, storage::kBlacklistDocument,
                                  storage::load_blacklist(db_file));
        ASSERT_TRUE(other.append(entry).written);
    }

    Json document() const { return Json::parse(read_bytes(db_file)); }

    storage::testing::TemporaryFolder folder;
    const std::filesystem::path db_file = folder / "custom_blacklist.json";
};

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

TEST_F(BlacklistEditorTest, AnEntryAnotherProgramAddedAfterStartSurvivesAnAdd) {
    write_bytes(db_file, R"(["a.com"])");
    BlacklistEditor editor(db_file);
    another_program_appends("panel.com");
    EXPECT_TRUE(editor.append_entry("mine.com").written);
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "panel.com", "mine.com"])"));
    EXPECT_EQ(editor.db_data(), document());
}

TEST_F(BlacklistEditorTest, TheDuplicateTestSeesTheDocumentAsItIsNow) {
    BlacklistEditor editor(db_file);
    another_program_appends("panel.com");
    EXPECT_EQ(editor.check_new_site("panel.com"), SiteCheck::already_present);
    EXPECT_EQ(editor.db_data(), Json::array({"panel.com"}));
}

TEST_F(BlacklistEditorTest, ASiteWhoseWriteFailedIsNotListedAndCanBeAddedAgain) {
    write_bytes(db_file, R"(["a.com"])");
    BlacklistEditor editor(db_file);
    // A folder in the document's place makes the write fail even for root.
    std::filesystem::remove(db_file);
    std::filesystem::create_directory(db_file);
    EXPECT_FALSE(editor.append_entry("b.com").written);
    EXPECT_EQ(editor.db_data(), Json::parse(R"(["a.com"])"));
    EXPECT_EQ(editor.check_new_site("b.com"), SiteCheck::new_site);

    std::filesystem::remove(db_file);
    write_bytes(db_file, R"(["a.com", "panel.com"])");
    EXPECT_TRUE(editor.append_entry("b.com").written);
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "panel.com", "b.com"])"));
}

}  // namespace
}  // namespace tavrion::manager

/*
 * Tests a ListWriter, which holds a copy of a list, while the document beneath it is changed,
 * damaged or blocked by someone else. Most tests start a writer on a known text, alter the file
 * behind its back, make one change through the writer and then compare the document with the
 * writer's copy. Together they fix the rule that a change applies to what the document holds now,
 * and to the copy only when the document cannot be used.
 */
#include "storage/list_writer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

#include "storage/blacklist_document.h"
#include "storage/document_lock.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

// One program's writer and "another program" (the control panel or the
// blacklist manager) sharing one document; the other program's writes are
// plain document writes.
class ListWriterTest : public ::testing::Test {
  protected:
    void another_program_writes(const std::string& text) const {
        testing::write_bytes(path_, text);
    }
    Json document() const { return Json::parse(testing::read_bytes(path_)); }
    std::string document_bytes() const { return testing::read_bytes(path_); }
    // The writer of a program that read `at_start` when it started.
    ListWriter writer_started_on(const std::string& at_start) const {
        // The text must be on disk before the writer is built, since the entries it starts with
        // are loaded from there.
        another_program_writes(at_start);
        return ListWriter(path_, kBlacklistDocument, load_blacklist(path_));
    }
    // A folder in the document's place makes every write fail, even for root.
    void block_writes() const {
        // The file has to go first, because a folder cannot be created over it.
        std::filesystem::remove(path_);
        std::filesystem::create_directory(path_);
    }
    void unblock_writes() const { std::filesystem::remove(path_); }

    testing::TemporaryFolder folder_;
    // Must stay below folder_: members are initialised in the order they are declared, and this
    // one is built from the folder.
    std::filesystem::path path_ = folder_ / "custom_blacklist.json";
};

TEST_F(ListWriterTest, AChangeKeepsWhatAnotherProgramWroteMeanwhile) {
    struct Case {
        const char* name;
        const char* at_start;
        const char* written_meanwhile;
        // A pointer to a member function lets one loop run both changes, which share a signature.
        DocumentUpdate (ListWriter::*change)(const Json&);
        const char* entry;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"append", R"(["first.com", {"pattern": "^evil"}])",
         R"(["first.com", {"pattern": "^evil"}, "other.com"])", &ListWriter::append, "mine.com",
         R"(["first.com", {"pattern": "^evil"}, "other.com", "mine.com"])"},
        {"remove", R"(["a.com", "b.com"])", R"(["a.com", "b.com", "other.com"])",
         &ListWriter::remove_first_equal, "a.com", R"(["b.com", "other.com"])"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ListWriter writer = writer_started_on(row.at_start);
        // The writer's copy is now one entry behind. If it wrote that copy back, other.com would
        // be lost.
        another_program_writes(row.written_meanwhile);
        const DocumentUpdate outcome = (writer.*row.change)(row.entry);
        EXPECT_TRUE(outcome.written) << outcome.error;
        EXPECT_EQ(document(), Json::parse(row.expected));
        EXPECT_EQ(writer.entries(), document());  // the copy is what was written
    }
}

TEST_F(ListWriterTest, AppendWritesEveryOtherEntryBackUnchanged) {
    // The text at the start is on one line, so "unchanged" is about the values and their order;
    // the layout is made anew.
    ListWriter writer =
        writer_started_on(R"([{"pattern": "^evil", "why": "phishing"}, 7, "a.com"])");
    EXPECT_TRUE(writer.append("bücher.de").written);
    // The scanner reads a plain text entry; non-ASCII is escaped.
    EXPECT_EQ(document_bytes(),
              "[\n"
              "    {\n"
              "        \"pattern\": \"^evil\",\n"
              "        \"why\": \"phishing\"\n"
              "    },\n"
              "    7,\n"
              "    \"a.com\",\n"
              "    \"b\\u00fccher.de\"\n"
              "]");
}

TEST_F(ListWriterTest, RemoveTakesOnlyTheFirstEqualEntryAndAnEmptyListIsTwoBrackets) {
    ListWriter writer = writer_started_on(R"(["a.com", 7, "a.com", "b.com"])");
    writer.remove_first_equal("a.com");
    // Only the first a.com is gone; the number and the second a.com keep their order.
    EXPECT_EQ(writer.entries(), Json::parse(R"([7, "a.com", "b.com"])"));
    EXPECT_EQ(document(), writer.entries());
    writer.remove_first_equal("x.com");  // nothing equal: the list stays
    EXPECT_EQ(document(), Json::parse(R"([7, "a.com", "b.com"])"));
    writer.remove_first_equal("a.com");
    writer.remove_first_equal("b.com");
    writer.remove_first_equal(7);
    // An empty list has no line break between its brackets, unlike a list with entries.
    EXPECT_EQ(document_bytes(), "[]");
}

TEST_F(ListWriterTest, AListThatIsNotAnArrayStartsEmptyAndTheFirstAppendWritesAnArray) {
    another_program_writes(R"({"a.com": true})");
    // The object is handed over as it is, without load_blacklist, so the writer itself has to turn
    // it into an empty list.
    ListWriter writer(path_, kBlacklistDocument, document());
    EXPECT_EQ(writer.entries(), Json::array());
    writer.append("b.com");
    EXPECT_EQ(document_bytes(), "[\n    \"b.com\"\n]");
}

TEST_F(ListWriterTest, AnUnusableDocumentAtWriteTimeNeverEmptiesTheListAndIsKept) {
    // Among these are a list that breaks off, an object where a list belongs, and a good list that
    // a byte order mark in front makes unusable.
    const std::vector<const char*> unusable{R"(["a.com", damaged)", R"({"a.com": true})",
                                            "\xEF\xBB\xBF[\"a.com\"]", ""};
    for (const char* text : unusable) {
        SCOPED_TRACE(text);
        ListWriter writer = writer_started_on(R"(["a.com", "b.com"])");
        another_program_writes(text);
        // With nothing usable on disk, the answer falls back on the entries read at the start. The
        // append below builds on the same two.
        EXPECT_EQ(writer.entries_now(), Json::parse(R"(["a.com", "b.com"])"));
        const DocumentUpdate update = writer.append("c.com");
        EXPECT_TRUE(update.written) << update.error;
        EXPECT_EQ(document(), Json::parse(R"(["a.com", "b.com", "c.com"])"));
        ASSERT_FALSE(update.kept_copy.empty());
        EXPECT_EQ(testing::read_bytes(update.kept_copy), text);
        EXPECT_FALSE(update.problem.empty());
        std::filesystem::remove(update.kept_copy);
    }
}

TEST_F(ListWriterTest, AFailedChangeIsDroppedAndTheCopyShowsWhatIsOnDisk) {
    ListWriter writer = writer_started_on(R"(["a.com"])");
    block_writes();

    const DocumentUpdate failed = writer.append("b.com");
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failed.error, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(failed.kept_copy.empty());  // a folder is never moved aside
    EXPECT_EQ(writer.entries(), Json::parse(R"(["a.com"])"));

    unblock_writes();
    another_program_writes(R"(["a.com", "panel.com"])");
    // b.com must not reappear here: a change that failed is not held back for the next write.
    EXPECT_TRUE(writer.append("c.com").written);
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "panel.com", "c.com"])"));

    // After a failure the copy is what the document holds, not what was
    // meant. A folder in the lock file's place stops the write and leaves the
    // document readable.
    another_program_writes(R"(["panel.com"])");
    // The append that succeeded left a lock file at this path, and a folder cannot be created
    // until it is removed.
    std::filesystem::remove(lock_file_for(path_));
    std::filesystem::create_directory(lock_file_for(path_));
    EXPECT_FALSE(writer.remove_first_equal("panel.com").written);
    // The copy held three entries before the failed call. It now matches the single one on disk,
    // which is neither the old copy nor the empty list the removal would have left.
    EXPECT_EQ(writer.entries(), Json::parse(R"(["panel.com"])"));
    EXPECT_EQ(document(), Json::parse(R"(["panel.com"])"));
}

TEST_F(ListWriterTest, RewriteWritesTheDocumentAsItIsNow) {
    ListWriter writer = writer_started_on(R"(["a.com"])");
    // The new first entry shows that the disk and not the copy is the source, and the extra spaces
    // show that the layout is redone.
    another_program_writes(R"(["x.com",   "a.com"])");
    EXPECT_TRUE(writer.rewrite().written);
    EXPECT_EQ(document_bytes(), "[\n    \"x.com\",\n    \"a.com\"\n]");
    EXPECT_EQ(writer.entries(), document());
}

}  // namespace
}  // namespace tavrion::storage

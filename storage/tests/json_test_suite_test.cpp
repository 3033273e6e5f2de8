// The JSONTestSuite parsing corpus read as documents of the data folder. The
// corpus lives beside the project and is never copied into it; without it the
// tests are skipped.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "storage/json_document.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

namespace fs = std::filesystem;

// The file names tell the outcome: y_ must parse, n_ must be refused and i_
// may go either way.
std::vector<fs::path> corpus_files(const fs::path& folder, std::string_view prefix) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            files.push_back(entry.path());
        }
    }
    std::ranges::sort(files);
    return files;
}

// A value no file of the corpus holds.
const Json& reader_default() {
    static const Json value = {{"reader's default", true}};
    return value;
}

class JsonTestSuite : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("TAVRION_SOURCE_DIR");
        if (source == nullptr) {
            GTEST_SKIP() << "TAVRION_SOURCE_DIR is not set";
        }
        folder_ = fs::path(source) / ".." / "shared" / "corpora" / "JSONTestSuite" / "test_parsing";
        if (!fs::is_directory(folder_)) {
            GTEST_SKIP() << "no JSONTestSuite corpus at " << folder_;
        }
    }

    std::vector<fs::path> files(std::string_view prefix) const {
        auto found = corpus_files(folder_, prefix);
        EXPECT_FALSE(found.empty()) << "no " << prefix << " files in " << folder_;
        return found;
    }

    const fs::path& folder() const { return folder_; }

  private:
    fs::path folder_;
};

// Whatever the reader accepts is written as ASCII text that reads back to the
// same value.
void expect_round_trip(const Json& value) {
    const std::string text = document_text(value);
    EXPECT_TRUE(
        std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_EQ(parse_document(text), value);
}

TEST_F(JsonTestSuite, EveryRejectedFileGivesTheReadersDefault) {
    for (const fs::path& file : files("n_")) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = testing::read_bytes(file);
        EXPECT_EQ(load_json(file, reader_default()), reader_default());
        EXPECT_EQ(testing::read_bytes(file), bytes);  // left untouched
    }
}

TEST_F(JsonTestSuite, EveryAcceptedFileParsesAndIsWrittenBackToTheSameValue) {
    for (const fs::path& file : files("y_")) {
        SCOPED_TRACE(file.filename().string());
        const auto document = parse_document(testing::read_bytes(file));
        ASSERT_TRUE(document);
        EXPECT_EQ(load_json(file, reader_default()), *document);
        expect_round_trip(*document);
    }
}

TEST_F(JsonTestSuite, EveryUndecidedFileGivesAValueOrTheDefault) {
    for (const fs::path& file : files("i_")) {
        SCOPED_TRACE(file.filename().string());
        const Json value = load_json(file, reader_default());
        if (value != reader_default()) {
            expect_round_trip(value);
        }
    }
}

// The deepest files of the corpus: five hundred nested arrays are a document,
// a hundred thousand opening brackets are not, and neither exhausts the stack.
TEST_F(JsonTestSuite, TheDeepestNestingFilesAreReadWithoutExhaustingTheStack) {
    const Json five_hundred =
        load_json(folder() / "i_structure_500_nested_arrays.json", reader_default());
    ASSERT_NE(five_hundred, reader_default());
    const Json* innermost = &five_hundred;
    int depth = 0;
    while (innermost->is_array() && !innermost->empty()) {
        innermost = &innermost->front();
        ++depth;
    }
    EXPECT_EQ(depth + 1, 500);
    expect_round_trip(five_hundred);

    EXPECT_EQ(load_json(folder() / "n_structure_100000_opening_arrays.json", reader_default()),
              reader_default());
    EXPECT_EQ(load_json(folder() / "n_structure_open_array_object.json", reader_default()),
              reader_default());
}

}  // namespace
}  // namespace tavrion::storage

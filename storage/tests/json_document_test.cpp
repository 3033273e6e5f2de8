#include "storage/json_document.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

TEST(LoadJson, GivesTheDefaultForEveryUnreadableDocument) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}"},
        {"invalid UTF-8 inside a string", "{\"a\": \"\xC3\x28\"}"},
        {"invalid UTF-8 outside strings", "{\"a\": 1}\xFF"},
        {"truncated", "{\"a\": [1, 2"},
        {"two values", "{} {}"},
        {"a NUL byte after the value", std::string("{\"a\": 1}\0{", 10)},
        {"a NUL byte inside a string", std::string("[\"a\0\"]", 6)},
        {"not JSON", "settings = 1"},
    };
    testing::TemporaryFolder folder;
    const Json fallback = Json::parse(R"({"default": true})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "document.json";
        testing::write_bytes(path, c.bytes);
        EXPECT_EQ(load_json(path, fallback), fallback);
        EXPECT_EQ(testing::read_bytes(path), c.bytes);  // left untouched
    }
    EXPECT_EQ(load_json(folder / "missing.json", fallback), fallback);
    EXPECT_EQ(load_json(folder.path(), fallback), fallback);  // a folder, not a file
}

TEST(LoadJson, ReturnsAnyValueForTheCallerToType) {
    testing::TemporaryFolder folder;
    const auto path = folder / "blacklist.json";
    testing::write_bytes(path, "{\"not\": \"an array\"}");
    EXPECT_TRUE(load_json(path, Json::array()).is_object());
    testing::write_bytes(path, " [\"a.com\", {\"pattern\": \"b\"}] \n");
    EXPECT_EQ(load_json(path, Json::array()), Json::parse(R"(["a.com", {"pattern": "b"}])"));
}

TEST(LoadJson, DuplicateMembersKeepTheFirstPlaceAndTheLaterValue) {
    testing::TemporaryFolder folder;
    const auto path = folder / "settings.json";
    testing::write_bytes(path, R"({"A": 1, "B": 2, "A": 3})");
    const Json loaded = load_json(path, Json::object());
    EXPECT_EQ(loaded.dump(), R"({"A":3,"B":2})");
}

// A document nested a hundred thousand levels deep overflowed the stack of
// the recursive writer; the readers now refuse documents deeper than a few
// hundred levels, and accept everything up to that.
// A planted file of hundreds of megabytes must not stall a window's start:
// above the bound the file is not read at all.
TEST(LoadJson, AFileAboveTheSizeBoundIsNotADocument) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    std::string bytes = "[\"a.com\"]";
    bytes.resize(static_cast<std::size_t>(kMaxDocumentBytes), ' ');
    testing::write_bytes(path, bytes);
    EXPECT_EQ(load_json(path, Json::object()), Json::array({"a.com"}));

    bytes.push_back(' ');
    testing::write_bytes(path, bytes);
    EXPECT_EQ(load_json(path, Json::object()), Json::object());
    EXPECT_FALSE(parse_document(bytes).has_value());
}

TEST(ParseDocument, ADeeplyNestedDocumentIsNotADocument) {
    struct Nesting {
        const char* open;
        const char* innermost;
        const char* close;
    };
    const auto nested = [](std::size_t depth, const Nesting& nesting) {
        std::string text;
        for (std::size_t level = 0; level < depth; ++level) {
            text += nesting.open;
        }
        text += nesting.innermost;
        for (std::size_t level = 0; level < depth; ++level) {
            text += nesting.close;
        }
        return text;
    };
    for (const Nesting& nesting : {Nesting{"[", "", "]"}, Nesting{"{\"a\": ", "0", "}"}}) {
        SCOPED_TRACE(nesting.open);
        EXPECT_FALSE(parse_document(nested(100'000, nesting)));
        EXPECT_FALSE(parse_document(nested(kMaxDocumentDepth + 1, nesting)));
        const auto deepest = parse_document(nested(kMaxDocumentDepth, nesting));
        ASSERT_TRUE(deepest);
        EXPECT_EQ(parse_document(document_text(*deepest)), deepest);
    }

    // Brackets inside strings do not nest, escaped quotes do not end them.
    const std::string brackets(100'000, '[');
    EXPECT_TRUE(parse_document("[\"" + brackets + "\", \"\\\"" + brackets + "\"]"));
}

TEST(WriteDocument, WritesTheDocumentTextWithoutAFinalLineBreak) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    ASSERT_TRUE(write_document(path, Json::array()).written);
    EXPECT_EQ(testing::read_bytes(path), "[]");
    ASSERT_TRUE(write_document(path, Json::array({"b\xC3\xBC"
                                                  "cher.de"}))
                    .written);
    EXPECT_EQ(testing::read_bytes(path), "[\n    \"b\\u00fccher.de\"\n]");
}

TEST(WriteDocument, FailsIntoAMissingFolderWithTheSystemReason) {
    testing::TemporaryFolder folder;
    const auto outcome = write_document(folder / "missing/settings.json", Json::object());
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.error.empty());
}

// A write that runs out of room halfway must leave the old document whole.
// The file-size limit makes every write past a few bytes fail, even as root.
TEST(WriteDocument, AFailedWriteLeavesTheOldDocumentIntact) {
    testing::TemporaryFolder folder;
    const auto path = folder / "tavrion_settings.json";
    const std::string old_text = "{\n    \"KEEP\": 1\n}";
    testing::write_bytes(path, old_text);

    Json large = Json::object();
    for (int i = 0; i < 200; ++i) {
        large["KEY_" + std::to_string(i)] = std::string(40, 'x');
    }
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = previous;
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const auto outcome = write_document(path, large);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(testing::read_bytes(path), old_text);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "the temporary file was not removed";
}

}  // namespace
}  // namespace tavrion::storage

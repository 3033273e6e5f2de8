#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "storage/json_document.h"
#include "temporary_folder.h"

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

TEST(WriteDocument, WritesTheDocumentTextWithoutAFinalLineBreak) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    ASSERT_TRUE(write_document(path, Json::array()).written);
    EXPECT_EQ(testing::read_bytes(path), "[]");
    ASSERT_TRUE(write_document(path, Json::array({"b\xC3\xBC" "cher.de"})).written);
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

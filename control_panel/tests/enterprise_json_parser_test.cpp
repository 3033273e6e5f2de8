#include "control_panel/enterprise_json_parser.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/testing/temporary_folder.h"

namespace tavrion::control_panel {
namespace {

using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;

Json parse(const char* text) {
    return Json::parse(text);
}

// A settings parser loaded from a file holding `document`.
struct LoadedSettings {
    explicit LoadedSettings(const char* document) {
        write_bytes(path, document);
        parser.load();
    }

    TemporaryFolder folder;
    std::filesystem::path path = folder / "settings.json";
    EnterpriseJSONParser parser{path};
};

// The keys and values of a view, in order.
std::vector<std::pair<std::string, Json>> entries_of(const FlatConfig& view) {
    return {view.begin(), view.end()};
}

TEST(EnterpriseJSONParserLoad, CreatesMissingFilesAndKeepsTheDefaultForUnusableOnes) {
    struct Case {
        const char* name;
        std::optional<Json> default_data;
        std::optional<std::string> file;  // nothing: no file at the path
        Json expected_content;
        std::string expected_file;
    };
    const std::vector<Case> cases{
        {"missing file, empty array default", Json::array(), std::nullopt, Json::array(), "[]"},
        {"missing file, no default", std::nullopt, std::nullopt, Json::object(), "{}"},
        {"invalid JSON", Json::array(), "[\"a.com\",", Json::array(), "[\"a.com\","},
        {"empty file", std::nullopt, "", Json::object(), ""},
        {"byte-order mark", std::nullopt, "\xEF\xBB\xBF{}", Json::object(), "\xEF\xBB\xBF{}"},
        {"not UTF-8", std::nullopt, "{\"A\": \"\xFF\"}", Json::object(), "{\"A\": \"\xFF\"}"},
        // A readable document replaces the default whatever its type.
        {"array document", std::nullopt, "[1, 2]", parse("[1, 2]"), "[1, 2]"},
        {"object replaces the default", parse(R"({"A": 1})"), R"({"B": 2})", parse(R"({"B": 2})"),
         R"({"B": 2})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const auto path = folder / "document.json";
        if (c.file) {
            write_bytes(path, *c.file);
        }
        EnterpriseJSONParser parser(path, c.default_data);
        parser.load();
        EXPECT_EQ(parser.content(), c.expected_content);
        EXPECT_EQ(read_bytes(path), c.expected_file);
    }
}

TEST(EnterpriseJSONParserLoad, AnUnreadablePathKeepsTheDefaultAndIsLeftAlone) {
    TemporaryFolder folder;
    const auto path = folder / "document.json";
    std::filesystem::create_directory(path);  // cannot be read as a file
    EnterpriseJSONParser parser(path, Json::array());
    parser.load();
    EXPECT_EQ(parser.content(), Json::array());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(EnterpriseJSONParserLoad, AMissingFolderIsNotReported) {
    TemporaryFolder folder;
    EnterpriseJSONParser parser(folder / "missing" / "document.json", Json::array());
    parser.load();
    EXPECT_EQ(parser.content(), Json::array());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(EnterpriseJSONParserView, FlattensOneLevelInDocumentOrder) {
    struct Case {
        const char* name;
        const char* document;
        std::vector<std::pair<std::string, Json>> expected;
    };
    const std::vector<Case> cases{
        {"nested members in place of their parent",
         R"({"CACHE_DURATION": 0, "AI_SCORE_PENALTIES": {"NO_HTTPS": 40, "LONG_URL": 10}})",
         {{"CACHE_DURATION", 0},
          {"AI_SCORE_PENALTIES.NO_HTTPS", 40},
          {"AI_SCORE_PENALTIES.LONG_URL", 10}}},
        {"an empty object gives no entry at all",
         R"({"A": 1, "EMPTY": {}, "B": 2})",
         {{"A", 1}, {"B", 2}}},
        {"deeper objects are values", R"({"P": {"C": {"G": 1}}})", {{"P.C", parse(R"({"G": 1})")}}},
        // A name holding a full stop collides with a parent and child pair:
        // the later value counts, in the first one's place.
        {"collision", R"({"P.C": 1, "X": 2, "P": {"C": 3}})", {{"P.C", 3}, {"X", 2}}},
        {"array document", "[1, 2]", {}},
        {"string document", R"("text")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedSettings settings(c.document);
        EXPECT_EQ(entries_of(settings.parser.get_flat_config()), c.expected);
    }
}

TEST(EnterpriseJSONParserView, IsRebuiltOnEveryCall) {
    TemporaryFolder folder;
    EnterpriseJSONParser parser(folder / "settings.json");
    parser.load();
    EXPECT_TRUE(parser.get_flat_config().empty());
    parser.update_flat_value("A", "1");
    EXPECT_EQ(entries_of(parser.get_flat_config()),
              (std::vector<std::pair<std::string, Json>>{{"A", 1}}));
}

TEST(EnterpriseJSONParserUpdate, TypesTheValueAndKeepsPositions) {
    struct Case {
        const char* name;
        const char* document;
        const char* key;
        Json val;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"missing parent is added at the end", R"({"A": 1})", "AI_SCORE_PENALTIES.SHORTENER", "15",
         R"({"A": 1, "AI_SCORE_PENALTIES": {"SHORTENER": 15}})"},
        {"a string parent becomes an object in its place",
         R"({"A": 1, "AI_SCORE_PENALTIES": "high", "B": 2})", "AI_SCORE_PENALTIES.SHORTENER", "15",
         R"({"A": 1, "AI_SCORE_PENALTIES": {"SHORTENER": 15}, "B": 2})"},
        {"two full stops: the child keeps the second", R"({"P": {"C": 1}})", "P.C.G", "2",
         R"({"P": {"C": 1, "C.G": 2}})"},
        {"an existing member keeps its place", R"({"A": 1, "B": 2, "C": 3})", "B", "x",
         R"({"A": 1, "B": "x", "C": 3})"},
        {"an existing child keeps its place", R"({"P": {"X": 1, "Y": 2}})", "P.X", "9",
         R"({"P": {"X": 9, "Y": 2}})"},
        {"an array document becomes an object", "[1, 2]", "A", "1", R"({"A": 1})"},
        {"leading zeros vanish", "{}", "A", "007", R"({"A": 7})"},
        {"the empty text stays a text", "{}", "A", "", R"({"A": ""})"},
        {"a leading blank keeps a text", "{}", "A", " 7", R"({"A": " 7"})"},
        {"a sign keeps a text", "{}", "A", "-5", R"({"A": "-5"})"},
        {"a decimal point keeps a text", "{}", "A", "12.5", R"({"A": "12.5"})"},
        {"non-ASCII digits keep a text", "{}", "A", "\xD9\xA3", R"({"A": "\u0663"})"},
        {"the largest integer", "{}", "A", "9223372036854775807", R"({"A": 9223372036854775807})"},
        {"one more stays a text", "{}", "A", "9223372036854775808",
         R"({"A": "9223372036854775808"})"},
        {"thirty digits stay a text", "{}", "A", "123456789012345678901234567890",
         R"({"A": "123456789012345678901234567890"})"},
        {"a value that is not a text is stored unchanged", "{}", "A", parse("[true, null]"),
         R"({"A": [true, null]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedSettings settings(c.document);
        settings.parser.update_flat_value(c.key, c.val);
        EXPECT_EQ(settings.parser.content(), parse(c.expected));  // member order counts
        EXPECT_EQ(read_bytes(settings.path), c.document);         // not written
    }
}

TEST(EnterpriseJSONParserSave, WritesTheGivenDocumentOrTheContent) {
    TemporaryFolder folder;
    const auto path = folder / "settings.json";
    EnterpriseJSONParser parser(path);
    parser.load();
    parser.update_flat_value("ABUSEIPDB_API", "");
    parser.update_flat_value("AI_SCORE_PENALTIES.NO_HTTPS", "40");
    parser.update_flat_value("AI_SCORE_PENALTIES.LONG_URL", "10");
    parser.update_flat_value("CACHE_DURATION", "3600000");

    parser.save(Json::array());
    EXPECT_EQ(read_bytes(path), "[]");
    EXPECT_TRUE(parser.content().is_object());  // the given document leaves the content alone

    parser.save();
    const Json expected = parse(
        R"({"ABUSEIPDB_API": "", "AI_SCORE_PENALTIES": {"NO_HTTPS": 40, "LONG_URL": 10},
            "CACHE_DURATION": 3600000})");
    EXPECT_EQ(read_bytes(path), storage::document_text(expected));
}

// One stray comma made the panel start empty and its apply replaced the
// whole document silently.
TEST(EnterpriseJSONParserSave, ReplacesAnUnparsableFileWithTheDefaultAndKeepsItBeside) {
    TemporaryFolder folder;
    const auto path = folder / "tavrion_settings.json";
    write_bytes(path, R"({"A": 1,, "B": 2})");
    EnterpriseJSONParser parser(path);
    parser.load();
    const storage::DocumentUpdate update = parser.save();
    EXPECT_TRUE(update.written);
    EXPECT_EQ(read_bytes(path), "{}");
    ASSERT_FALSE(update.kept_copy.empty());
    EXPECT_EQ(read_bytes(update.kept_copy), R"({"A": 1,, "B": 2})");
    EXPECT_EQ(update.problem, "non è un documento JSON valido");
}

TEST(EnterpriseJSONParserSave, IntoAMissingFolderWritesNothingAndSaysWhy) {
    TemporaryFolder folder;
    const auto path = folder / "missing" / "settings.json";
    EnterpriseJSONParser parser(path);
    parser.update_flat_value("A", "1");
    for (const storage::DocumentUpdate& update : {parser.save(), parser.save(Json::array())}) {
        EXPECT_FALSE(update.written);
        EXPECT_EQ(update.error,
                  std::make_error_code(std::errc::no_such_file_or_directory).message());
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    EXPECT_EQ(parser.content(), parse(R"({"A": 1})"));
}

}  // namespace
}  // namespace tavrion::control_panel

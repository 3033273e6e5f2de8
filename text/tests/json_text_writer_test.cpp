#include "text/json_text_writer.h"

#include <gtest/gtest.h>

namespace tavrion::text {
namespace {

using Json = nlohmann::ordered_json;

constexpr JsonTextStyle kDocument{kDocumentIndent, "\n"};

std::string document(const Json& value) {
    return write_json_text(value, kDocument);
}

TEST(JsonTextWriter, WritesTheSettingsExampleByteForByte) {
    Json settings = Json::object();
    settings["ABUSEIPDB_API"] = "";
    settings["AI_SCORE_PENALTIES"]["NO_HTTPS"] = 40;
    settings["AI_SCORE_PENALTIES"]["LONG_URL"] = 10;
    settings["CACHE_DURATION"] = 3600000;
    EXPECT_EQ(document(settings),
              "{\n"
              "    \"ABUSEIPDB_API\": \"\",\n"
              "    \"AI_SCORE_PENALTIES\": {\n"
              "        \"NO_HTTPS\": 40,\n"
              "        \"LONG_URL\": 10\n"
              "    },\n"
              "    \"CACHE_DURATION\": 3600000\n"
              "}");
}

TEST(JsonTextWriter, WritesEmptyContainersInPlace) {
    EXPECT_EQ(document(Json::array()), "[]");
    EXPECT_EQ(document(Json::object()), "{}");
    EXPECT_EQ(document(Json::parse(R"({"a":[],"b":{},"c":[{}]})")),
              "{\n    \"a\": [],\n    \"b\": {},\n    \"c\": [\n        {}\n    ]\n}");
}

TEST(JsonTextWriter, UsesTheGivenLineEnding) {
    EXPECT_EQ(write_json_text(Json::array({1, 2}), {4, "\r\n"}), "[\r\n    1,\r\n    2\r\n]");
    EXPECT_EQ(write_json_text(Json::parse(R"({"k":[true,null]})"), kConsoleStyle),
              "{\n  \"k\": [\n    true,\n    null\n  ]\n}");
}

TEST(JsonTextWriter, EscapesEverythingOutsidePrintableAscii) {
    struct Case {
        const char* name;
        std::string text;
        const char* written;
    };
    const Case cases[] = {
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other control characters", std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"nul", std::string("\0", 1), R"("\u0000")"},
        {"delete", "\x7f", R"("\u007f")"},
        {"accent, lower-case hex", "perch\xC3\xA9", R"("perch\u00e9")"},
        {"emoji as surrogate pair", "\xF0\x9F\x9B\xA1\xEF\xB8\x8F", R"("\ud83d\udee1\ufe0f")"},
        {"solidus stays", "http://x/y", R"("http://x/y")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document(Json(c.text)), c.written);
    }
}

TEST(JsonTextWriter, WritesNumbersInTheirShortestForm) {
    struct Case {
        double value;
        const char* written;
    };
    const Case cases[] = {
        {0.0, "0.0"},
        {1.0, "1.0"},
        {0.8, "0.8"},
        {-0.0, "-0.0"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e20, "1e+20"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {-2.5e300, "-2.5e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(format_double(c.value), c.written);
        EXPECT_EQ(document(Json(c.value)), c.written);
    }
    EXPECT_EQ(document(Json::parse("[-7, 18446744073709551615, 9223372036854775807]")),
              "[\n    -7,\n    18446744073709551615,\n    9223372036854775807\n]");
}

TEST(JsonTextWriter, KeepsMemberOrderAsHeld) {
    const Json value = Json::parse(R"({"z":1,"a":{"y":2,"b":3}})");
    EXPECT_EQ(write_json_text(value, kConsoleStyle),
              "{\n  \"z\": 1,\n  \"a\": {\n    \"y\": 2,\n    \"b\": 3\n  }\n}");
}

TEST(JsonTextWriter, SingleLineStyleWritesNoLineBreakEvenInsideStrings) {
    const Json value = Json::parse(R"({"report":"a\nb","findings":[{"name":"x"}],"none":[]})");
    const std::string text = write_json_text(value, kSingleLineStyle);
    EXPECT_EQ(text, R"({"report": "a\nb","findings": [{"name": "x"}],"none": []})");
    EXPECT_EQ(Json::parse(text), value);
}

}  // namespace
}  // namespace tavrion::text

#include "control_panel/panel_text.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavrion::control_panel {
namespace {

TEST(BlacklistInput, TrimsAndLowerCasesEveryLetter) {
    struct Case {
        const char* typed;
        const char* normalized;
    };
    const std::vector<Case> cases{
        {"  Example.COM \t\n", "example.com"},
        {"\xC2\xA0"
         "B\xC3\x9C"
         "CHER.de\xE3\x80\x80",
         "b\xC3\xBC"
         "cher.de"},  // no-break and ideographic spaces
        {"\xC3\x96"
         "BB.AT",
         "\xC3\xB6"
         "bb.at"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalized_blacklist_input(c.typed), c.normalized);
    }
}

TEST(BlacklistInput, AWebAddressIsCutToItsHost) {
    struct Case {
        const char* normalized;
        const char* entry;
    };
    const std::vector<Case> cases{
        {"https://www.example.com/path?q=1#top", "www.example.com"},
        {"http://user:pw@example.com:8080/x", "user:pw@example.com:8080"},
        {"https://example.com?q=1", "example.com?q=1"},        // no "/" ends the host
        {"ftp://files.example.com/pub", "files.example.com"},  // any scheme
        {"https://a.com://b.com/x", "a.com"},                  // the next "://" also ends it
        {"https://", ""},
        {"https:///path", ""},
        {"example.com/path", "example.com/path"},  // no "://": kept whole
        {"example.com", "example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalized);
        EXPECT_EQ(blacklist_entry_for(c.normalized), c.entry);
    }
}

TEST(FieldText, ShowsTextsUnchangedAndOtherValuesAsCompactJson) {
    struct Case {
        const char* name;
        storage::Json value;
        const char* shown;
    };
    const std::vector<Case> cases{
        {"text", "https://r.jina.ai/", "https://r.jina.ai/"},
        {"text of digits", "0040", "0040"},
        {"non-ASCII text", "\xC3\xA8", "\xC3\xA8"},
        {"integer", 3600000, "3600000"},
        {"negative integer", -5, "-5"},
        {"fraction", 12.5, "12.5"},
        {"whole fraction", 40.0, "40.0"},  // reads back as a text, never as the integer 40
        {"true", true, "true"},
        {"null", nullptr, "null"},
        {"array", storage::Json::parse("[1, \"a\"]"), "[1,\"a\"]"},
        {"object", storage::Json::parse(R"({"G": 1, "H": "\u00e8"})"), R"({"G": 1,"H": "\u00e8"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field_text(c.value), c.shown);
    }
}

TEST(FieldText, ListFieldsShowAndStoreListsOfTexts) {
    EXPECT_EQ(list_field_text(storage::Json::parse(R"(["a.it", "b.com"])")), "a.it, b.com");
    EXPECT_EQ(list_field_text(storage::Json::array()), "");
    // Anything but a list of texts shows as any other field would.
    EXPECT_EQ(list_field_text("a.it"), "a.it");
    EXPECT_EQ(list_field_text(storage::Json::parse("[1, \"a\"]")), "[1,\"a\"]");
    EXPECT_EQ(list_field_value(" a.it, b.com;c.eu\td.it\n,, "),
              storage::Json::parse(R"(["a.it", "b.com", "c.eu", "d.it"])"));
    EXPECT_EQ(list_field_value(""), storage::Json::array());
}

}  // namespace
}  // namespace tavrion::control_panel

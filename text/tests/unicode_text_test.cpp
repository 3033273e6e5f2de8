#include "text/unicode_text.h"

#include <array>
#include <gtest/gtest.h>

#include "text/ascii_text.h"

namespace tavrion::text {
namespace {

TEST(Utf8Validity, RejectsMalformedSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "plain", true},
        {"accents and emoji", "caf\xC3\xA9 \xF0\x9F\x9B\xA1", true},
        {"lone continuation byte", "a\x80z", false},
        {"truncated sequence", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    }
}

TEST(Utf8Decoding, DropsOnlyTheInvalidBytes) {
    EXPECT_EQ(decode_utf8_lossy("a\x80z"), "az");
    EXPECT_EQ(decode_utf8_lossy("\xE2\x82"
                                "A\xC3\xA8"),
              "A\xC3\xA8");
    EXPECT_EQ(decode_utf8_lossy("\xED\xA0\x80x"), "x");
    EXPECT_EQ(decode_utf8_lossy("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(LowerCasing, UsesFullUnicodeMapping) {
    EXPECT_EQ(to_lower("PRIVACY Policy"), "privacy policy");
    // È to è, so a page in capitals still matches the Italian keywords.
    EXPECT_EQ(to_lower("IL TUO PC \xC3\x88 INFETTO"), "il tuo pc \xC3\xA8 infetto");
    // İ lower-cases to two code points (i and a combining dot above).
    EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(to_lower("\xC3\x96\x42\x42"),
              "\xC3\xB6"
              "bb");
    EXPECT_EQ(to_lower_ascii("\xC3\x88X"), "\xC3\x88x");
    EXPECT_EQ(to_upper_ascii("https+\xC3\xA8z"), "HTTPS+\xC3\xA8Z");
}

TEST(WhiteSpaceTrimming, TakesUnicodeWhiteSpaceFromBothEndsOnly) {
    EXPECT_EQ(trim_white_space(" \t\r\n a b \n"), "a b");
    // No-break space and ideographic space count; the zero-width space does not.
    EXPECT_EQ(trim_white_space("\xC2\xA0"
                               "x"
                               "\xE3\x80\x80"),
              "x");
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                               "x"),
              "\xE2\x80\x8B"
              "x");
    EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");
    EXPECT_EQ(trim_white_space(" \t "), "");
}

TEST(AsciiTrimming, TakesOnlyTheGivenCharactersFromBothEnds) {
    EXPECT_EQ(trim_ascii(" \t text/html \t", " \t"), "text/html");
    EXPECT_EQ(trim_ascii("\r\n a b \n", " \t"), "\r\n a b \n");
    EXPECT_EQ(trim_ascii("\xC2\xA0x ", " "), "\xC2\xA0x");
    EXPECT_EQ(trim_ascii(" \t ", " \t"), "");
}

TEST(Entropy, CountsCharactersNotBytes) {
    EXPECT_DOUBLE_EQ(shannon_entropy(""), 0.0);
    EXPECT_DOUBLE_EQ(shannon_entropy("aaaa"), 0.0);
    EXPECT_DOUBLE_EQ(shannon_entropy("ab"), 1.0);
    EXPECT_DOUBLE_EQ(shannon_entropy("abcd"), 2.0);
    // "è" is one character of two bytes.
    EXPECT_DOUBLE_EQ(shannon_entropy("\xC3\xA8"
                                     "a"),
                     1.0);
    EXPECT_EQ(code_point_count("\xC3\xA8"
                               "a\xF0\x9F\x9B\xA1"),
              3u);
}

TEST(WholeWords, RespectUnicodeWordBoundaries) {
    // The word is the first occurrence of `word` at or after `from`.
    struct Case {
        const char* text;
        const char* word;
        std::size_t from;
        bool whole;
    };
    const Case cases[] = {
        {"download ddl here", "ddl", 0, true},
        {"in the middle", "ddl", 0, false},
        {"ddl", "ddl", 0, true},
        {"(ddl)", "ddl", 0, true},
        {"ddl_x", "ddl", 0, false},  // the underscore is a word character
        {"2ddl", "ddl", 0, false},   // so are digits
        {"\xC3\xA8"
         "ddl",
         "ddl", 0, false},              // and accented letters
        {"xddl ddl", "ddl", 0, false},  // inside a longer word
        {"xddl ddl", "ddl", 2, true},   // while its later occurrence stands alone
        {"hai vinto!", "hai vinto", 0, true},
        {"h.264 rip", "h.264", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.word);
        const std::string_view text(c.text);
        const std::size_t begin = text.find(c.word, c.from);
        ASSERT_NE(begin, std::string_view::npos);
        EXPECT_EQ(is_whole_word_at(text, begin, begin + std::string_view(c.word).size()), c.whole);
    }
}

}  // namespace
}  // namespace tavrion::text

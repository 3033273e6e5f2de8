// to_lower against ICU's full lower-case mapping of the whole text, over
// every Unicode scalar value in several contexts and over mixed texts.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <vector>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace tavrion::text {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kBlock = 0x1000;

std::string icu_lower(const std::string& utf8_text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(decode_utf8_lossy(utf8_text));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

bool is_scalar_value(char32_t c) {
    return c < 0xD800 || c > 0xDFFF;
}

// Each code point alone, after and before a letter, and around capital sigmas,
// which become final sigmas depending on the cased letters beside them.
const std::vector<std::pair<std::string, std::string>> kContexts = {
    {"", ""},
    {"A", ""},
    {"", "A"},
    {"A", "\u03A3"},
    {"", "\u03A3"},
    {"A\u03A3", ""},
    {"\u00C8", "\u00C8"},
};

TEST(LowerCaseDifferential, EveryScalarValueInEveryContextMatchesIcu) {
    for (const auto& [before, after] : kContexts) {
        for (char32_t block = 0; block <= kLastCodePoint; block += kBlock) {
            std::string text;
            for (char32_t c = block; c < block + kBlock; ++c) {
                if (is_scalar_value(c)) {
                    text += before;
                    utf8::append(text, c);
                    text += after;
                    text += ' ';
                }
            }
            const std::string expected = icu_lower(text);
            if (to_lower(text) != expected) {
                ADD_FAILURE() << "context '" << before << "' c '" << after << "', block U+"
                              << std::hex << static_cast<std::uint32_t>(block);
            }
        }
    }
}

// Random mixtures of page-like fragments, letters with special mappings and
// malformed bytes.
TEST(LowerCaseDifferential, MixedTextsMatchIcu) {
    const std::vector<std::string> fragments = {
        "<p>La citt\u00E0 \u00E8 pi\u00F9 viva che mai: perch\u00E9 l'universit\u00E0?</p>",
        "<a href=\"/articoli/42\" style=\"display:block\">Leggi tutto</a>",
        "IL TUO PC \u00C8 INFETTO",
        "\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3",
        "\u03A3",
        "\u03A3.",
        "A'\u03A3'",
        "\u0130stanbul",
        "STRA\u1E9EE",
        "\u023A\u023E",
        "\U0001F600",
        "\U00010400\U00010401",
        "A\u0301\u0345",
        "\u2028",
        " ",
        "x",
        "ABCDEFGHIJ",
        "\xFF",
        "\xC3",
        "\xE2\x82",
        "\xED\xA0\x80",
        "\u00DF\u0149\u01F0",
    };
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += fragments[pick(random)];
        }
        ASSERT_EQ(to_lower(text), icu_lower(text)) << text;
    }
}

}  // namespace
}  // namespace tavrion::text

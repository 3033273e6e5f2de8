// The Punycode samples of RFC 3492, section 7.1, through the IDNA wrapper.
// ToASCII maps by UTS #46 before Punycode; the mapping leaves every sample below
// as it is except for lower-casing the ASCII letters of D, J, K, L, M, N and P.
// Punycode copies ASCII letters as they are and its deltas do not depend on
// them, so the expected form is "xn--" and the RFC's Punycode in lower case
// (the RFC writes some letters of sample I in upper case as mixed-case
// annotation, which ToASCII does not use).
// Sample A ends in the Arabic question mark U+061F, punctuation that IDNA 2008
// does not allow in a label: it does not convert.
// Left out: sample S ("-> $1.00 <-") is ASCII only, which ToASCII never
// encodes, and its "." separates two labels.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "net/idna.h"

namespace tavrion::net {
namespace {

TEST(IdnaRfc3492Samples, EncodeToTheirPunycodeForms) {
    struct Sample {
        const char* name;
        const char* unicode;
        std::optional<std::string> ascii;
    };
    const std::vector<Sample> samples = {
        {"A Arabic (Egyptian)",
         "\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
         "\u0628\u064A\u061F",
         std::nullopt},
        {"B Chinese (simplified)", "\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
         "xn--ihqwcrb4cv8a8dqg056pqjye"},
        {"C Chinese (traditional)", "\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587",
         "xn--ihqwctvzc91f659drss3x8bo0yb"},
        {"D Czech", "Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky",
         "xn--proprostnemluvesky-uyb24dma41a"},
        {"E Hebrew",
         "\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1"
         "\u05E8\u05D9\u05DD\u05E2\u05D1\u05E8\u05D9\u05EA",
         "xn--4dbcagdahymbxekheh6e0a7fei0b"},
        {"F Hindi (Devanagari)",
         "\u092F\u0939\u0932\u094B\u0917\u0939\u093F\u0928\u094D\u0926\u0940\u0915\u094D\u092F"
         "\u094B\u0902\u0928\u0939\u0940\u0902\u092C\u094B\u0932\u0938\u0915\u0924\u0947\u0939"
         "\u0948\u0902",
         "xn--i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
        {"G Japanese (kanji and hiragana)",
         "\u306A\u305C\u307F\u3093\u306A\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u3066\u304F\u308C"
         "\u306A\u3044\u306E\u304B",
         "xn--n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
        {"I Russian (Cyrillic)",
         "\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433"
         "\u043E\u0432\u043E\u0440\u044F\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438",
         "xn--b1abfaaepdrnnbgefbadotcwatmq2g4l"},
        {"J Spanish", "Porqu\u00E9nopuedensimplementehablarenEspa\u00F1ol",
         "xn--porqunopuedensimplementehablarenespaol-fmd56a"},
        {"K Vietnamese", "T\u1EA1isaoh\u1ECDkh\u00F4ngth\u1EC3ch\u1EC9n\u00F3iti\u1EBFngVi\u1EC7t",
         "xn--tisaohkhngthchnitingvit-kjcr8268qyxafd2f1b9g"},
        {"L 3<nen>B<gumi><kinpachi><sensei>", "3\u5E74B\u7D44\u91D1\u516B\u5148\u751F",
         "xn--3b-ww4c5e180e575a65lsy2b"},
        {"M <amuro><namie>-with-SUPER-MONKEYS", "\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS",
         "xn---with-super-monkeys-pc58ag80a8qai00g7n9n"},
        {"N Hello-Another-Way-<sorezore><no><basho>",
         "Hello-Another-Way-\u305D\u308C\u305E\u308C\u306E\u5834\u6240",
         "xn--hello-another-way--fc4qua05auwb3674vfr0b"},
        {"O <hitotsu><yane><no><shita>2", "\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B2",
         "xn--2-u9tlzr9756bt3uc0v"},
        {"P Maji<de>Koi<suru>5<byou><mae>", "Maji\u3067Koi\u3059\u308B5\u79D2\u524D",
         "xn--majikoi5-783gue6qz075azm5e"},
        {"Q <pafii>de<runba>", "\u30D1\u30D5\u30A3\u30FCde\u30EB\u30F3\u30D0",
         "xn--de-jg4avhby1noc0d"},
        {"R <sono><supiido><de>", "\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067",
         "xn--d9juau41awczczp"},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        EXPECT_EQ(idna_to_ascii(sample.unicode), sample.ascii);
        // The sample as the middle label of a host name converts the same way.
        const auto in_host = sample.ascii
                                 ? std::optional<std::string>("www." + *sample.ascii + ".example")
                                 : std::nullopt;
        EXPECT_EQ(idna_to_ascii(std::string("www.") + sample.unicode + ".example"), in_host);
    }
}

// Sample H encodes to 73 characters, past the 63 that one label may hold.
TEST(IdnaRfc3492Samples, TheKoreanSampleIsTooLongForOneLabel) {
    EXPECT_EQ(
        idna_to_ascii("\uC138\uACC4\uC758\uBAA8\uB4E0\uC0AC\uB78C\uB4E4\uC774\uD55C\uAD6D\uC5B4"
                      "\uB97C\uC774\uD574\uD55C\uB2E4\uBA74\uC5BC\uB9C8\uB098\uC88B\uC744\uAE4C"),
        std::nullopt);
}

}  // namespace
}  // namespace tavrion::net

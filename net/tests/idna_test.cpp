#include "net/idna.h"

#include <gtest/gtest.h>

namespace tavrion::net {
namespace {

TEST(Idna, ConvertsLabelByLabel) {
    const std::string label_63(63, 'a');
    const std::string label_64(64, 'a');
    struct Case {
        std::string host;
        std::optional<std::string> ascii;  // nothing: the conversion fails
    };
    const std::vector<Case> cases = {
        {"Bücher.de", "xn--bcher-kva.de"},
        // ß is kept, as browsers keep it (IDNA 2003 mapped it to "ss").
        {"straße.de", "xn--strae-oqa.de"},
        {"ÖBB.at", "xn--bb-eka.at"},
        // ASCII labels are left alone, letter case included.
        {"WWW.Example.COM", "WWW.Example.COM"},
        {"www.Bücher.DE", "www.xn--bcher-kva.DE"},
        // A trailing dot is allowed; empty labels elsewhere are not.
        {"example.com.", "example.com."},
        {"bücher.de.", "xn--bcher-kva.de."},
        {"a..b", std::nullopt},
        {".", std::nullopt},
        {".example", std::nullopt},
        {"", ""},
        // 1 to 63 characters per label.
        {label_63 + ".de", label_63 + ".de"},
        {label_64 + ".de", std::nullopt},
        {"ü" + label_63, std::nullopt},
        // Ideographic and full-width full stops separate labels too.
        {"bücher\u3002de", "xn--bcher-kva.de"},
        {"example\uFF0Ecom", "example.com"},
        {"example\uFF61com", "example.com"},
        // "@" is no host character: in a label that needs converting it fails
        // the label (IDNA 2003 merged it into an ACE label); ASCII labels keep
        // it, and a port. with_ascii_host converts only the host of a location.
        {"user@bücher.de", std::nullopt},
        {"user:pw@example.com:8080", "user:pw@example.com:8080"},
        {"bücher.de:8080", "xn--bcher-kva.de:8080"},
        // A NUL would cut the label short inside libidn2; ASCII labels keep it.
        {std::string("b\u00fc\0x.de", 8), std::nullopt},
        {std::string("a\0b.de", 6), std::string("a\0b.de", 6)},
        // Bytes that are not UTF-8.
        {"b\xFC"
         "cher.de",
         std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(idna_to_ascii(row.host), row.ascii);
    }
}

// Where UTS #46 non-transitional processing (what browsers open) and IDNA 2003
// answer differently: the host judged must be the host the browser opens.
TEST(Idna, ConvertsAsBrowsersDo) {
    struct Case {
        std::string host;
        std::optional<std::string> ascii;
        std::string idna_2003;  // what the old conversion gave, for the reader
    };
    const std::vector<Case> cases = {
        {"faß.example", "xn--fa-hia.example", "fass.example"},
        {"FASS.faß.example", "FASS.xn--fa-hia.example", "FASS.fass.example"},
        // Final sigma stays final sigma.
        {"ς.example", "xn--3xa.example", "xn--4xa.example"},
        {"σ.example", "xn--4xa.example", "xn--4xa.example"},
        // The joiners are kept where their context allows them (after a
        // virama) and fail elsewhere; IDNA 2003 dropped them everywhere.
        {"क्‍ष.example", "xn--11b2ezcw70k.example", "xn--11b2ezc.example"},
        {"a‍b.example", std::nullopt, "ab.example"},
        {"a‌b.example", std::nullopt, "ab.example"},
        // Upper case outside ASCII is mapped to lower case by both.
        {"ÖBB.at", "xn--bb-eka.at", "xn--bb-eka.at"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.host + " (IDNA 2003: " + row.idna_2003 + ")");
        EXPECT_EQ(idna_to_ascii(row.host), row.ascii);
    }
}

}  // namespace
}  // namespace tavrion::net

namespace tavrion::net {
namespace {

TEST(Idna, DecodesAceLabelsForTheReader) {
    struct Case {
        const char* ascii;
        const char* unicode;
    };
    const std::vector<Case> cases = {
        {"www.xn--bcher-kva.de", "www.bücher.de"},
        {"xn--80ak6aa92e.com", "аррӏе.com"},
        {"WWW.Example.COM", "WWW.Example.COM"},
        // A label that is no valid Punycode stays as written.
        {"xn--ab@.example", "xn--ab@.example"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ascii);
        EXPECT_EQ(idna_to_unicode(c.ascii), c.unicode);
    }
}

}  // namespace
}  // namespace tavrion::net

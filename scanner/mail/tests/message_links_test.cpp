/*
 * Drives the HTML and plain-text link finders and the charset conversion directly on short
 * literals, without a message around them. Both finders hand each link to a callback whose result
 * steers the scan: true goes on, false ends it. The helpers collect the links as strings in the
 * order they arrive, so the tables check order and count as well as content.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scanner/mail/html_links.h"
#include "scanner/mail/mail_charset.h"
#include "scanner/mail/text_links.h"

namespace tavrion::scanner::mail {
namespace {

using ::testing::ElementsAreArray;

// "url | text" for each link found.
std::vector<std::string> html_links(std::string_view html) {
    std::vector<std::string> links;
    for_each_html_link(html, [&links](FoundLink link) {
        // A link without text leaves "url | " with its final space, which the refresh and form
        // cases expect.
        links.push_back(link.url + " | " + link.text);
        return true;
    });
    return links;
}

// Collects the URL alone, because for_each_text_link passes the same address as both URL and text.
std::vector<std::string> text_links(std::string_view text) {
    std::vector<std::string> links;
    for_each_text_link(text, [&links](FoundLink link) {
        links.push_back(link.url);
        return true;
    });
    return links;
}

TEST(HtmlLinks, NavigationTargetsOnly) {
    struct Case {
        const char* why;
        const char* html;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"anchors keep their collapsed text",
         "<a href='https://a.example.com/'>  Apri\n  il <b>conto</b> </a>",
         {"https://a.example.com/ | Apri il conto"}},
        {"images, styles, scripts and frames are no links",
         "<img src='https://t.example.com/p.gif'><link href='https://s.example.com/c.css'>"
         "<script src='https://j.example.com/x.js'></script>"
         "<iframe src='https://f.example.com/'></iframe>",
         {}},
        {"schemes other than the web's are left out",
         "<a href='mailto:x@a.example.com'>m</a><a href='tel:+39'>t</a>"
         "<a href='JavaScript:alert(1)'>j</a><a href='cid:img1'>c</a>"
         "<a href='ftp://a.example.com/'>f</a><a href='HTTPS://A.example.com/'>ok</a>",
         {"HTTPS://A.example.com/ | ok"}},
        {"a relative target without a base leads nowhere",
         "<a href='/accesso'>a</a><a href='pagina.html'>p</a>",
         {}},
        {"the first base with a web address counts, also for links before it",
         "<a href='x'>x</a><base href='mailto:a@b'><base href='https://b.example.com/d/'>"
         "<base href='https://other.example.com/'>",
         {"https://b.example.com/d/x | x"}},
        {"a refresh in any form",
         "<meta http-equiv='Refresh' content='0;URL=\"https://r.example.com/a\"'>"
         "<meta http-equiv='refresh' content='5, https://r.example.com/b'>"
         "<meta http-equiv='refresh' content='5'>",
         {"https://r.example.com/a | ", "https://r.example.com/b | "}},
        {"areas take their alt text, forms their action",
         "<area href='https://m.example.com/' alt='Mappa'><form action='https://f.example.com/s'>",
         {"https://m.example.com/ | Mappa", "https://f.example.com/s | "}},
        {"broken markup still gives its anchors",
         "<table><a href='https://x.example.com/1'>uno<td><a href=https://x.example.com/2>due",
         {"https://x.example.com/1 | uno", "https://x.example.com/2 | due"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT(html_links(c.html), ElementsAreArray(c.links));
    }
}

TEST(TextLinks, AddressesInRunningText) {
    struct Case {
        const char* why;
        const char* text;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"final punctuation is the sentence's",
         "Vai su https://a.example.com/x. Poi www.b.example.com, infine http://c.example.com/?q=1!",
         {"https://a.example.com/x", "www.b.example.com", "http://c.example.com/?q=1"}},
        {"enclosing brackets and quotes are left out",
         "<https://a.example.com/> (https://b.example.com/p) \"www.c.example.com\" "
         "'https://d.example.com/' [https://e.example.com/]",
         {"https://a.example.com/", "https://b.example.com/p", "www.c.example.com",
          "https://d.example.com/", "https://e.example.com/"}},
        {"a bracket the address opened is its own",
         "https://w.example.org/Voce_(disambigua) e (vedi https://w.example.org/A_(b))",
         {"https://w.example.org/Voce_(disambigua)", "https://w.example.org/A_(b)"}},
        {"any letter case",
         "HTTPS://A.EXAMPLE.COM/X WWW.B.EXAMPLE.COM",
         {"HTTPS://A.EXAMPLE.COM/X", "WWW.B.EXAMPLE.COM"}},
        {"www inside a word or a name starts nothing, nor does a lone scheme",
         "awww.x.example.com mail.www.y.example.com http:// https:/x httpfoo",
         {}},
        {"control characters end an address",
         "https://a.example.com/\x01x\x7fy",
         {"https://a.example.com/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT(text_links(c.text), ElementsAreArray(c.links));
    }
}

TEST(TextLinks, StopsWhenAsked) {
    std::vector<std::string> links;
    for_each_text_link("https://a.example.com/ https://b.example.com/", [&links](FoundLink link) {
        links.push_back(link.url);
        // False after the first link must end the scan, so the second address is never delivered.
        return false;
    });
    EXPECT_THAT(links, ElementsAreArray({"https://a.example.com/"}));
}

TEST(MailCharset, AnyDeclaredCharsetBecomesUtf8) {
    // A \x escape takes in every hex digit after it, so in a new row no letter from a to f and no
    // digit may directly follow one.
    struct Case {
        const char* why;
        std::string bytes;
        const char* charset;
        const char* utf8;
    };
    // A declared charset gives way when it is unknown, or when it says UTF-8 and the bytes aren't:
    // \xE8 then becomes è, as with no declaration. Under a known charset such as shift_jis, a byte
    // with no mapping becomes U+FFFD, written here as EF BF BD, and the letters around it stay.
    const Case cases[] = {
        {"ISO-8859-1", "citt\xE0", "ISO-8859-1", "città"},
        {"Windows-1252's euro sign", "\x80 5", "windows-1252", "€ 5"},
        {"ISO-8859-15's euro sign", "\xA4", "iso-8859-15", "€"},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r", "Привет"},
        {"Shift_JIS", "\x93\xFA\x96\x7B", "Shift_JIS", "日本"},
        {"UTF-8 as it is", "caffè", "utf-8", "caffè"},
        {"undeclared but UTF-8", "caffè", "", "caffè"},
        {"undeclared and not UTF-8", "caff\xE8", "", "caffè"},
        {"declared UTF-8 but Latin-1", "caff\xE8", "UTF-8", "caffè"},
        {"an unknown charset", "caff\xE8", "x-nessuno", "caffè"},
        {"bytes the charset cannot map", "a\xFFz", "shift_jis", "a\xEF\xBF\xBDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(text_to_utf8(c.bytes, c.charset), c.utf8);
    }
}

}  // namespace
}  // namespace tavrion::scanner::mail

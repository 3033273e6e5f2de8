#include "text/terminal_text.h"

#include <gtest/gtest.h>
#include <string>

namespace tavrion::text {
namespace {

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"riga 1\n\triga è 2", "riga 1\n\triga è 2"},
        {"evil\x1b[2J.example", "evil\\x1b[2J.example"},
        {"a\rb\x07"
         "c\x7f",
         "a\\x0db\\x07c\\x7f"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\u009b31m"},
        {"\xc2\xa0nbsp stays", "\xc2\xa0nbsp stays"},
        {"lone lead \xc2", "lone lead \xc2"},
        // A raw C1 byte outside any UTF-8 sequence is CSI to an 8-bit
        // terminal; other stray bytes are no control and stay.
        {"csi\x9b"
         "31m",
         "csi\\x9b31m"},
        {"\x80 and \x9f", "\\x80 and \\x9f"},
        {"\xa0 and \xff stay", "\xa0 and \xff stay"},
        // A continuation byte of a whole sequence is part of its character.
        {"\xe2\x80\x9c quoted", "\xe2\x80\x9c quoted"},
        // Bidirectional embeddings, overrides and isolates would reorder what
        // follows them on screen.
        {"evil\u202Eexe.pdf", "evil\\u202eexe.pdf"},
        {"\u202A\u202B\u202C\u202D", "\\u202a\\u202b\\u202c\\u202d"},
        {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
        // Their neighbours are ordinary characters.
        {"\u2029\u202F\u2065\u206A", "\u2029\u202F\u2065\u206A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(terminal_safe(c.text), c.shown);
    }
    // On one line the layout characters go too.
    EXPECT_EQ(one_line("a\n\tb\x1b"), "a\\x0a\\x09b\\x1b");
    EXPECT_EQ(one_line("CN=Evil\r\nCN=Trusted\u202E"), "CN=Evil\\x0d\\x0aCN=Trusted\\u202e");
}

// The line breaks that space the log stay; one inside a message comes from
// outside text and would start a line of its own.
TEST(TerminalText, ALogMessageKeepsOnlyItsOuterLineBreaks) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"[OK] fine", "[OK] fine"},
        {"\n--- 6. ANALISI ---", "\n--- 6. ANALISI ---"},
        {"[SISTEMA] Avvio: http://a.example/\n", "[SISTEMA] Avvio: http://a.example/\n"},
        {"[SCAN] su: http://a/\n[CRITICAL] falso\n", "[SCAN] su: http://a/\\x0a[CRITICAL] falso\n"},
        {"\n\nx\x9b\n\n", "\n\nx\\x9b\n\n"},
        {"\n\n", "\n\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(log_line(c.message), c.shown);
    }
}

}  // namespace
}  // namespace tavrion::text

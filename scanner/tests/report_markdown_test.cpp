#include "scanner/report_markdown.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::scanner {
namespace {

struct MarkdownCase {
    const char* what;
    std::string report;
    std::string markdown;
};

// Each case shows one rule of the conversion on a report's shape; the
// rendering of a whole report is checked by the window's tests.
const std::vector<MarkdownCase> kCases{
    {"the title's rule makes a heading; the next line starts its paragraph",
     "\U0001F916 **Titolo**\n=====\nPrima riga.\nSeconda riga.",
     "\U0001F916 **Titolo**\n=====\nPrima riga\\.\\\nSeconda riga\\."},
    {"a factor list ends before the closing rule, which stands alone",
     "**Fattori:**\n- uno\n- due\n=====\nConclusione: ISOLARE",
     "**Fattori\\:**\n- uno\n- due\n\n---\n\nConclusione\\: ISOLARE"},
    {"a closing rule right after a paragraph does not underline it",
     "Titolo\n=====\n**Fattori:**\n=====\nFine", "Titolo\n=====\n**Fattori\\:**\n\n---\n\nFine"},
    {"a line after a list item is a paragraph of its own", "- ultimo fattore\nTesto",
     "- ultimo fattore\n\nTesto"},
    {"blank lines stay paragraph breaks", "Uno.\n\nDue.", "Uno\\.\n\nDue\\."},
    {"quoted addresses form no link, markup, code or heading",
     "# Il target '<b>x</b>' [a](http://y/_z_) `c` non risponde",
     "\\# Il target \\'\\<b\\>x\\<\\/b\\>\\' \\[a\\]\\(http\\:\\/\\/y\\/\\_z\\_\\) \\`c\\` non "
     "risponde"},
    {"the report's own bold runs are kept", "\U0001F525 **ALLARME**: testo",
     "\U0001F525 **ALLARME**\\: testo"},
    {"an empty report stays empty", "", ""},
};

TEST(ReportMarkdown, KeepsEveryLineOfTheReportAsWritten) {
    for (const MarkdownCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(report_markdown(c.report), c.markdown);
    }
}

}  // namespace
}  // namespace tavrion::scanner

/*
 * Compares a page parsed whole with the same page parsed with its long prose cut, and pins down
 * the cut copy itself. The parameterised cases render both trees through html_outline and require
 * equal text, so a moved element, a changed outlined attribute or a shortened anchor text shows as
 * a difference. The later tests call shorten_text_runs directly and compare its output byte for
 * byte; the `L` in their expected strings is the first letter of kProse, all that remains of a cut
 * run.
 */
#include "text/html_text_runs.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "text/html_document.h"
#include "text/testing/html_outline.h"

namespace tavrion::text {
namespace {

constexpr std::string_view kAnchor = "a";
// Goes to both the shortening and the outline, so anchor texts are kept and compared up to the
// same bound. An anchor spanning paragraphs(40) exceeds it: 40 times the 56 bytes of kProse before
// its last blank make 2240.
constexpr std::size_t kMaxText = 1024;
// A run of prose long enough to be cut.
const std::string kProse = "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";

struct SameTreeCase {
    // Becomes the test's name suffix through the generator below, so it must be unique and hold
    // just letters, digits and underscores.
    const char* name;
    // A std::string, since one case contains a NUL byte, at which a plain C string would end.
    std::string html;

    friend std::ostream& operator<<(std::ostream& out, const SameTreeCase& c) {
        return out << c.name;
    }
};

std::string prose(int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += kProse;
    }
    return text;
}

// Paragraphs as an editor indents them: more blanks than the text shows.
std::string paragraphs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "<p>\n" + std::string(24, ' ') + prose(1) + "\n" + std::string(20, ' ') + "</p>";
    }
    return text;
}

// Each case puts long prose where reading it as prose would be wrong, or
// where the tree depends on how the prose starts.
const std::vector<SameTreeCase> kSameTreeCases = {
    {"comment_endings", "<p>" + prose(2) + "<!-- " + prose(1) + " --!> " + prose(1) + "<a href=x>" +
                            prose(1) + "</a><!--> " + prose(1) + "<!---> " + prose(1) +
                            "<!-- -- - > " + prose(1) + " -->" + prose(1) + "<a href=after>x</a>"},
    {"quoted_greater_than_in_attributes",
     "<div title='" + prose(1) + " > " + prose(1) + "' data-x=\"a>b\" =odd>" + prose(2) +
         "<a href=\"https://x.example/?q=>\" id=one>" + prose(1) + "</a></div>"},
    {"raw_text_elements_hold_markup",
     "<title>" + prose(1) + "<a href=fake>" + prose(1) + "</title>" + prose(1) + "<textarea>" +
         prose(1) + "<a href=fake2></textarea>" + prose(1) + "<style>" + prose(1) +
         "<a href=fake3></style><a href=real>" + prose(2) + "</a>"},
    {"script_with_and_without_escapes", "<script>" + prose(1) + "</script>" + prose(1) +
                                            "<script><!--" + prose(1) + "<script></script>" +
                                            prose(1) + "<a href=inside></script>" + prose(1) +
                                            "--></script><a href=after>" + prose(1) + "</a>"},
    {"select_and_foreign_content", prose(1) + "<select><title>" + prose(1) + "<!-- " + prose(1) +
                                       " </title> -->" + prose(1) + "</select><svg><![CDATA[" +
                                       prose(1) + "> <a href=cdata> ]]>" + prose(1) +
                                       "</svg><a href=tail>" + prose(1) + "</a>"},
    // Anchors whose text reaches past the runs after their start tag: one
    // the parser re-creates in every later paragraph, one left open.
    {"anchor_text_recreated_or_left_open",
     "<b><a href=\"https://x.example/\">https://x.example/</b>" + paragraphs(40) +
         "<table><a href=fostered>" + prose(2) + "<tr><td>" + prose(1) + "</table><a href=open>" +
         paragraphs(40)},
    {"blanks_before_the_first_character", "<pre>\r\n\r\n" + std::string(40, ' ') + prose(1) +
                                              "</pre><table>" + std::string(40, ' ') +
                                              "<tr><td>x</td></tr>" + std::string(20, '\n') +
                                              prose(1) + "</table><frameset>" + prose(1)},
    {"document_start_and_after_body", std::string(30, ' ') + prose(1) + "<html><head>" + prose(1) +
                                          "</head></html>" + prose(1) + "<a href=late>" + prose(1) +
                                          "</a>"},
    {"references_nul_and_broken_utf8", "<p>&amp;" + prose(1) + "&notit;" + prose(1) +
                                           "&#x0000000041;" + prose(1) + std::string("\0", 1) +
                                           prose(1) + "\xE2\x82" + "<a href=u>\xE2\x82" + prose(1) +
                                           "\xC3</a>\xC3\xA8" + prose(1) + "<" + prose(1) + "</ " +
                                           prose(1) + "> <?pi " + prose(1) + ">" + prose(1)},
    // The parser ends the name at the vertical tab, the element is of no
    // tag it knows, and it still counts as an anchor by its name.
    {"anchor_of_a_name_the_parser_does_not_know",
     "<b><a\vhref=x>" + prose(1) + "</b>" + prose(1) + "<p>" + prose(1)},
    {"unfinished_markup", prose(1) + "<a href=x>" + prose(1) + "<div class=\"" + prose(2)},
};

class SameTree : public ::testing::TestWithParam<SameTreeCase> {};

TEST_P(SameTree, CutProseGivesTheTreeAndAnchorTextsOfTheWholeText) {
    const std::string& html = GetParam().html;
    const HtmlDocument whole(html);
    // The extra arguments name the tag whose text must survive and how much of it. Text of other
    // elements may differ between the trees, which is why the outline prints text for anchors
    // alone.
    const HtmlDocument shortened(html, kAnchor, kMaxText);
    EXPECT_EQ(testing::html_outline(shortened, kAnchor, kMaxText),
              testing::html_outline(whole, kAnchor, kMaxText));
}

INSTANTIATE_TEST_SUITE_P(Cases, SameTree, ::testing::ValuesIn(kSameTreeCases),
                         [](const ::testing::TestParamInfo<SameTreeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShortenTextRuns, CutsProseAndKeepsMarkupAndRawText) {
    const std::string html = "<p class=\"" + prose(1) + "\">\n\n\n\n\n" + prose(2) + "</p><!--" +
                             prose(1) + "--><title>" + prose(1) + "</title>" + prose(1);
    // The paragraph's run of five line breaks and 114 bytes of prose shrinks to four breaks and
    // one letter. The attribute, comment and title text stay whole and are not counted as runs,
    // which leaves two: the paragraph's and the one after the title.
    const ShortenedHtml copy = shorten_text_runs(html, kAnchor, kMaxText);
    EXPECT_EQ(copy.html, "<p class=\"" + prose(1) + "\">\n\n\n\nL</p><!--" + prose(1) +
                             "--><title>" + prose(1) + "</title>L");
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(copy.runs.size(), 2U);
    EXPECT_TRUE(copy.runs[0].cut());
}

TEST(ShortenTextRuns, KeepsAnchorTextsAndNumberedRunsWhole) {
    const std::string html = prose(1) + "<a href=x>" + prose(1) + "<b>" + prose(1) + "</b></a>" +
                             prose(1) + "<p>" + prose(1);
    const ShortenedHtml first = shorten_text_runs(html, kAnchor, kMaxText);
    EXPECT_EQ(first.html, "L<a href=x>" + prose(1) + "<b>" + prose(1) + "</b></a>L<p>L");
    // The flags go by run number, counting from 0, and anchor texts take numbers too: 0 is the
    // opening prose, 1 and 2 lie inside the anchor, 3 follows it. Flag 3 therefore keeps that
    // prose whole, while run 4, past the end of the list, is cut as before.
    const ShortenedHtml second =
        shorten_text_runs(html, kAnchor, kMaxText, {false, false, false, true});
    EXPECT_EQ(second.html,
              "L<a href=x>" + prose(1) + "<b>" + prose(1) + "</b></a>" + prose(1) + "<p>L");
}

TEST(ShortenTextRuns, CopiesTheRestWholeWhereTheTreeDecidesWhatIsProse) {
    // Prose ahead of the tag is still cut, and copying whole begins at the tag. Inside svg, for
    // instance, `<![CDATA[` opens a section that elsewhere would be a comment, so the tags alone
    // do not tell what is text.
    for (const std::string_view tag :
         {"select", "svg", "math", "template", "noscript", "frameset", "plaintext"}) {
        SCOPED_TRACE(tag);
        const std::string html = prose(1) + "<" + std::string(tag) + ">" + prose(1);
        EXPECT_EQ(shorten_text_runs(html, kAnchor, kMaxText).html,
                  "L<" + std::string(tag) + ">" + prose(1));
    }
    // After `<!--` in a script, a nested `<script>` can change which end tag closes the element.
    // The prose after `</script>` therefore stays whole too, and the output equals the input.
    const std::string escaped = "<script><!--" + prose(1) + "</script>" + prose(1);
    EXPECT_EQ(shorten_text_runs(escaped, kAnchor, kMaxText).html, escaped);
}

}  // namespace
}  // namespace tavrion::text

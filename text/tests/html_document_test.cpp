/*
 * Parses small pages and checks what for_each_element reports: element order, implied tags,
 * decoded attributes, collapsed text and the limit on nesting. Where a value is needed after the
 * walk, the callback copies it into a local declared before it.
 */
#include "text/html_document.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::text {
namespace {

std::vector<std::string> tags_of(const HtmlDocument& document) {
    std::vector<std::string> tags;
    document.for_each_element([&](const HtmlElement& element) { tags.push_back(element.tag()); });
    return tags;
}

TEST(HtmlDocument, WalksElementsInDocumentOrderAsABrowserBuildsThem) {
    // The parser adds the implied html, head and body, and closes <p> itself.
    const HtmlDocument document("<title>T</title><p>one<p>two<Custom-Tag></Custom-Tag>");
    EXPECT_EQ(tags_of(document),
              (std::vector<std::string>{"html", "head", "title", "body", "p", "p", "custom-tag"}));
}

TEST(HtmlDocument, GivesAttributesDecodedAndTextCollapsed) {
    const HtmlDocument document(
        "<form ACTION='https://evil.example/?a=1&amp;b=2'><label> Pass\n\tword </label>"
        "<input type=password name=pw></form>");
    // Starts unset, so a walk that meets no form fails the comparison below instead of passing
    // with an empty address.
    std::optional<std::string> action;
    std::string label;
    bool input_in_form = false;
    document.for_each_element([&](const HtmlElement& element) {
        if (element.tag() == "form") {
            action = std::string(element.attribute("action").value_or(""));
            // An attribute missing from the markup yields no value, not the default a browser
            // would assume for it.
            EXPECT_FALSE(element.attribute("method").has_value());
        } else if (element.tag() == "label") {
            label = element.text();
        } else if (element.tag() == "input") {
            input_in_form = element.ancestor("form").has_value();
            EXPECT_EQ(element.attribute("TYPE"), "password");
        }
    });
    EXPECT_EQ(action, "https://evil.example/?a=1&b=2");
    EXPECT_EQ(label, "Pass word");
    EXPECT_TRUE(input_in_form);
}

TEST(HtmlDocument, TextStopsAtItsBound) {
    const HtmlDocument document("<h1>" + std::string(10000, 'x') + "</h1>");
    document.for_each_element([](const HtmlElement& element) {
        if (element.tag() == "h1") {
            EXPECT_EQ(element.text(16).size(), 16U);
        }
    });
}

// Regression: elements left open by the hundred thousand made the parser's
// time and memory grow with their square and its clean-up overflow the stack.
TEST(HtmlDocument, ParsesOnlyUpToABoundedDepthOfOpenElements) {
    std::string html;
    for (int i = 0; i < 300000; ++i) {
        html += "<div>";
    }
    // The link sits below 300000 open divs, far past the depth limit. The last tag being a div
    // shows that the link did not enter the tree.
    const HtmlDocument document(html + "<a href=late>");
    const std::vector<std::string> tags = tags_of(document);
    EXPECT_LT(tags.size(), 1000U);
    EXPECT_EQ(tags.back(), "div");
}

TEST(HtmlDocument, ClosedAndFlatElementsNeverCountAgainstTheDepth) {
    std::string html;
    for (int i = 0; i < 5000; ++i) {
        // Depth stays level over the 5000 rounds: div and span are closed explicitly, br holds no
        // children, and the p and li without end tags are closed by the elements that follow.
        // Reaching the final link shows that the limit counts open elements, not elements seen so
        // far.
        html += "<div><span>x</span></div><p>para<br><li>item";
    }
    const HtmlDocument document(html + "<a href=last>");
    std::optional<std::string> last;
    document.for_each_element([&](const HtmlElement& element) {
        if (element.tag() == "a") {
            last = std::string(element.attribute("href").value_or(""));
        }
    });
    EXPECT_EQ(last, "last");
}

}  // namespace
}  // namespace tavrion::text

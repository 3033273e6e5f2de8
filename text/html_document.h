#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An HTML page or e-mail part as a browser would read it: parsed once by an
// HTML5 parser (gumbo), then walked read-only. The parser never fetches
// anything and never runs script.

struct GumboInternalNode;
struct GumboInternalOutput;

namespace tavrion::text {

class ParseArena;
struct TextRun;

// One element of a parsed document; valid while its document lives.
class HtmlElement {
  public:
    explicit HtmlElement(const GumboInternalNode* node) : node_(node) {}

    // The tag name in lower case ("a", "form", "input"); for a tag HTML does
    // not know, the name as written.
    std::string tag() const;
    // The attribute's value, entities decoded; nothing when it is absent.
    // Attribute names are matched in lower case, as the parser stores them.
    std::optional<std::string_view> attribute(std::string_view name) const;
    // The text of the element and everything inside it, runs of white space
    // collapsed to one blank and the ends trimmed, at most `max_bytes` long.
    std::string text(std::size_t max_bytes = 4096) const;
    // The nearest enclosing element with this tag; nothing when there is none.
    std::optional<HtmlElement> ancestor(std::string_view tag) const;
    // How many elements enclose it.
    std::size_t depth() const;

  private:
    friend class HtmlDocument;

    const GumboInternalNode* node_;
};

class HtmlDocument {
  public:
    // `html` must outlive the document.
    explicit HtmlDocument(std::string_view html);
    // For a reader that asks for the text of the elements named `text_tag`
    // only, at most `max_text_bytes` of each (the anchors of a message's
    // links): the parser reads the rest of the prose cut short
    // (text/html_text_runs.h), which spares it most of a long page and leaves
    // every element and attribute as they are. Those elements' texts are
    // whole; any other element's text may come out shortened.
    HtmlDocument(std::string_view html, std::string_view text_tag, std::size_t max_text_bytes);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Calls `visit` for every element in document order, without recursion,
    // so that no nesting depth can exhaust the stack.
    void for_each_element(const std::function<void(const HtmlElement&)>& visit) const;

  private:
    void parse(std::string_view html);
    void parse_copy(std::string html);
    // Which of `runs`, cut, the texts of the `text_tag` elements read from.
    std::vector<bool> runs_read(const std::vector<TextRun>& runs, std::string_view text_tag,
                                std::size_t max_text_bytes) const;

    std::string copy_;
    std::unique_ptr<ParseArena> arena_;
    GumboInternalOutput* output_ = nullptr;
};

}  // namespace tavrion::text

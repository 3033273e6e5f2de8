#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// An HTML page or e-mail part as a browser would read it: parsed once by an
// HTML5 parser (gumbo), then walked read-only. The parser never fetches
// anything and never runs script.

struct GumboInternalNode;
struct GumboInternalOutput;

namespace tavrion::text {

class ParseArena;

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

  private:
    const GumboInternalNode* node_;
};

class HtmlDocument {
  public:
    explicit HtmlDocument(std::string_view html);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Calls `visit` for every element in document order, without recursion,
    // so that no nesting depth can exhaust the stack.
    void for_each_element(const std::function<void(const HtmlElement&)>& visit) const;

  private:
    std::unique_ptr<ParseArena> arena_;
    GumboInternalOutput* output_ = nullptr;
};

}  // namespace tavrion::text

#include "text/html_document.h"

#include <algorithm>
#include <array>
#include <gumbo.h>
#include <vector>

#include "text/ascii_text.h"
#include "text/html_text_runs.h"
#include "text/parse_arena.h"

namespace tavrion::text {
namespace {

// gumbo's time and memory grow with the square of the number of elements
// left open (each one is closed again, with its error record, at the end),
// and its clean-up recurses once per level: 20,000 unclosed <div> cost it
// 3 GiB, 300,000 minutes and then the stack. The parser therefore sees the
// text only up to where the open elements, as estimated below, would pass
// this depth; real pages stay far below it.
constexpr int kMaxOpenDepth = 400;

// Elements that never hold others, or that the parser closes by itself when
// the next one starts: they do not deepen the tree.
constexpr std::array<std::string_view, 32> kFlatTags = {
    "area",     "base",  "br",  "col", "embed", "hr",    "img",   "input", "link", "meta", "param",
    "source",   "track", "wbr", "p",   "li",    "dt",    "dd",    "tr",    "td",   "th",   "option",
    "optgroup", "rb",    "rt",  "rp",  "thead", "tbody", "tfoot", "html",  "head", "body"};

bool is_tag_name_character(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == ':';
}

bool is_flat_tag(std::string_view name) {
    return std::ranges::any_of(
        kFlatTags, [name](std::string_view flat) { return equals_lower_ascii(name, flat); });
}

// The length of the longest prefix whose estimated open depth stays within
// kMaxOpenDepth: start tags of elements that hold others count up, end tags
// down, comments are skipped.
std::size_t bounded_length(std::string_view html) {
    int depth = 0;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        if (html.substr(at, 4) == "<!--") {
            const std::size_t end = html.find("-->", at + 4);
            if (end == std::string_view::npos) {
                break;
            }
            at = end + 3;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        const std::size_t name_start = at + (closing ? 2 : 1);
        std::size_t name_end = name_start;
        while (name_end < html.size() && is_tag_name_character(html[name_end])) {
            ++name_end;
        }
        if (name_end > name_start && is_ascii_letter(html[name_start])) {
            if (closing) {
                depth = depth > 0 ? depth - 1 : 0;
            } else if (!is_flat_tag(html.substr(name_start, name_end - name_start)) &&
                       ++depth > kMaxOpenDepth) {
                return at;
            }
        }
        at = name_end > at + 1 ? name_end : at + 1;
    }
    return html.size();
}

GumboOptions parse_options(ParseArena& arena) {
    GumboOptions options = kGumboDefaultOptions;
    // The scanner reads documents, it does not validate them; error records
    // only cost memory.
    options.max_errors = 0;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    return options;
}

void collapse_into(std::string& out, std::string_view text, std::size_t max_bytes) {
    for (const char c : text) {
        if (out.size() >= max_bytes) {
            return;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (!blank) {
            out.push_back(c);
        } else if (!out.empty() && out.back() != ' ') {
            out.push_back(' ');
        }
    }
}

// The text of `node` and everything inside it, collapsed, up to `max_bytes`;
// `read` sees every text node the text is taken from.
template <typename Read>
std::string collapsed_text(const GumboNode* top, std::size_t max_bytes, const Read& read) {
    std::string out;
    std::vector<const GumboNode*> pending{top};
    while (!pending.empty() && out.size() < max_bytes) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            read(node);
            collapse_into(out, node->v.text.text, max_bytes);
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) {
            continue;
        }
        const GumboVector& children = node->v.element.children;
        for (unsigned int i = children.length; i > 0; --i) {
            pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
        }
    }
    return out;
}

// Marks in `read` every cut run of `runs` that a text node spanning
// `[start, end)` of the parsed copy takes characters from.
void mark_runs(const std::vector<TextRun>& runs, std::size_t start, std::size_t end,
               std::vector<bool>& read) {
    auto run = std::ranges::partition_point(
        runs, [start](const TextRun& r) { return r.at + r.kept <= start; });
    for (; run != runs.end() && run->at < end; ++run) {
        if (run->cut()) {
            read[static_cast<std::size_t>(run - runs.begin())] = true;
        }
    }
}

}  // namespace

std::string HtmlElement::tag() const {
    const GumboElement& element = node_->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return to_lower_ascii(std::string_view(original.data, original.length));
}

std::optional<std::string_view> HtmlElement::attribute(std::string_view name) const {
    const std::string lower = to_lower_ascii(name);
    const GumboAttribute* found = gumbo_get_attribute(&node_->v.element.attributes, lower.c_str());
    if (found == nullptr) {
        return std::nullopt;
    }
    return std::string_view(found->value);
}

std::string HtmlElement::text(std::size_t max_bytes) const {
    std::string out = collapsed_text(node_, max_bytes, [](const GumboNode*) {});
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::optional<HtmlElement> HtmlElement::ancestor(std::string_view tag_name) const {
    for (const GumboNode* node = node_->parent; node != nullptr; node = node->parent) {
        if (node->type == GUMBO_NODE_ELEMENT && HtmlElement(node).tag() == tag_name) {
            return HtmlElement(node);
        }
    }
    return std::nullopt;
}

std::size_t HtmlElement::depth() const {
    std::size_t depth = 0;
    for (const GumboNode* node = node_->parent; node != nullptr; node = node->parent) {
        depth += node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE ? 1 : 0;
    }
    return depth;
}

HtmlDocument::HtmlDocument(std::string_view html) {
    parse(html.substr(0, bounded_length(html)));
}

HtmlDocument::HtmlDocument(std::string_view html, std::string_view text_tag,
                           std::size_t max_text_bytes) {
    const std::string_view bounded = html.substr(0, bounded_length(html));
    ShortenedHtml first = shorten_text_runs(bounded, text_tag, max_text_bytes);
    const std::vector<TextRun> runs = std::move(first.runs);
    parse_copy(std::move(first.html));
    // Runs after each start tag are kept whole up to its end tag; an element
    // left open, an anchor the parser re-creates further on or one moved by
    // a table may still read from a cut run. The tree does not depend on the
    // cuts, so a second copy with those runs whole gives the same tree with
    // those texts whole: a text read from the cut copy is never longer than
    // the whole one, so the whole one reads from no other run.
    const std::vector<bool> read = runs_read(runs, text_tag, max_text_bytes);
    if (std::ranges::find(read, true) != read.end()) {
        parse_copy(shorten_text_runs(bounded, text_tag, max_text_bytes, read).html);
    }
}

// Nothing to destroy node by node: the tree lives in the arena.
HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::parse(std::string_view html) {
    auto arena = std::make_unique<ParseArena>();
    const GumboOptions options = parse_options(*arena);
    output_ = gumbo_parse_with_options(&options, html.data(), html.size());
    arena_ = std::move(arena);
}

void HtmlDocument::parse_copy(std::string html) {
    // The tree points into the text it was parsed from: the old tree goes
    // before its text does.
    arena_.reset();
    copy_ = std::move(html);
    parse(copy_);
}

std::vector<bool> HtmlDocument::runs_read(const std::vector<TextRun>& runs,
                                          std::string_view text_tag,
                                          std::size_t max_text_bytes) const {
    std::vector<bool> read(runs.size(), false);
    // An element of a tag HTML knows is compared by the tag's number, which
    // spares a copy of every element's name; any other by its name as tag()
    // gives it, which is what the reader compares.
    GumboTag known = gumbo_tagn_enum(text_tag.data(), static_cast<unsigned>(text_tag.size()));
    if (known != GUMBO_TAG_UNKNOWN && gumbo_normalized_tagname(known) != text_tag) {
        known = GUMBO_TAG_LAST;
    }
    for_each_element([&](const HtmlElement& element) {
        const GumboTag tag = element.node_->v.element.tag;
        if (tag != GUMBO_TAG_UNKNOWN ? tag != known : element.tag() != text_tag) {
            return;
        }
        collapsed_text(element.node_, max_text_bytes, [&](const GumboNode* node) {
            const GumboStringPiece& source = node->v.text.original_text;
            if (source.data == nullptr || source.data < copy_.data() ||
                source.data > copy_.data() + copy_.size()) {
                return;
            }
            const auto start = static_cast<std::size_t>(source.data - copy_.data());
            mark_runs(runs, start, start + source.length, read);
        });
    });
    return read;
}

void HtmlDocument::for_each_element(const std::function<void(const HtmlElement&)>& visit) const {
    std::vector<const GumboNode*> pending{output_->document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            visit(HtmlElement(node));
        }
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            children = &node->v.element.children;
        }
        if (children == nullptr) {
            continue;
        }
        for (unsigned int i = children->length; i > 0; --i) {
            pending.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
        }
    }
}

}  // namespace tavrion::text

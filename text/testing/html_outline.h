#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/html_document.h"

namespace tavrion::text::testing {

// The attributes that links, forms and refreshes are read from, and a few
// that tell elements apart.
constexpr std::array<std::string_view, 10> kOutlinedAttributes = {
    "href", "action", "http-equiv", "content", "alt", "id", "name", "src", "type", "value"};

// A parsed document as one text: every element in order with its depth, its
// tag and the attributes above, and the text of each element named
// `text_tag`. Two parses with the same outline give the same links.
inline std::string html_outline(const HtmlDocument& document, std::string_view text_tag,
                                std::size_t max_text_bytes) {
    std::string outline;
    document.for_each_element([&](const HtmlElement& element) {
        outline += std::string(element.depth(), ' ') + element.tag();
        for (const std::string_view name : kOutlinedAttributes) {
            if (const auto value = element.attribute(name)) {
                outline += " " + std::string(name) + "=\"" + std::string(*value) + "\"";
            }
        }
        if (element.tag() == text_tag) {
            outline += " text=\"" + element.text(max_text_bytes) + "\"";
        }
        outline += "\n";
    });
    return outline;
}

}  // namespace tavrion::text::testing

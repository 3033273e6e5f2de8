#include "scanner/mail/html_links.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "net/url_parts.h"
#include "text/ascii_text.h"
#include "text/html_document.h"

namespace tavrion::scanner::mail {
namespace {

// The white space a browser strips around an address, and inside it.
constexpr std::string_view kUrlBlanks = " \t\r\n\f";
constexpr std::size_t kLongestLinkText = 1024;
// The elements links are read from; the anchor is the one whose text
// they read too.
constexpr std::string_view kAnchorTag = "a";
constexpr std::string_view kBaseTag = "base";
constexpr std::string_view kAreaTag = "area";
constexpr std::string_view kFormTag = "form";
constexpr std::string_view kMetaTag = "meta";
constexpr std::array<std::string_view, 4> kNavigatingTags = {kAnchorTag, kAreaTag, kFormTag,
                                                             kMetaTag};

bool is_web_address(std::string_view url) {
    return net::has_scheme(url, "http") || net::has_scheme(url, "https");
}

// The address as a browser takes it from an attribute: blanks around it
// stripped, tabs and line breaks inside it removed.
std::string cleaned(std::string_view value) {
    value = text::trim_ascii(value, kUrlBlanks);
    std::string url;
    url.reserve(value.size());
    for (const char c : value) {
        if (c != '\t' && c != '\r' && c != '\n') {
            url += c;
        }
    }
    return url;
}

// The target of `reference`: absolute as written, else read against the
// base; nothing when it is not a web address.
std::optional<std::string> target_of(std::string_view reference,
                                     const std::optional<std::string>& base) {
    const std::string url = cleaned(reference);
    if (url.empty()) {
        return std::nullopt;
    }
    if (net::leading_scheme(url)) {
        return is_web_address(url) ? std::optional<std::string>(url) : std::nullopt;
    }
    // "mailto:", "tel:", "javascript:" and "cid:" name no "//" but are no
    // relative references either.
    const std::size_t colon = url.find(':');
    if (colon != std::string::npos && url.find_first_of("/?#") > colon) {
        return std::nullopt;
    }
    if (!base) {
        return std::nullopt;
    }
    return net::resolve_reference(*base, url);
}

// The address of a refresh's content, "5; url=https://x.example/" or
// "0;URL='https://x.example/'".
std::optional<std::string_view> refresh_address(std::string_view content) {
    const std::size_t semicolon = content.find_first_of(";,");
    if (semicolon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = text::trim_ascii(content.substr(semicolon + 1), kUrlBlanks);
    if (text::to_lower_ascii(rest.substr(0, 3)) == "url") {
        rest = text::trim_ascii(rest.substr(3), kUrlBlanks);
        if (!rest.starts_with('=')) {
            return std::nullopt;
        }
        rest = text::trim_ascii(rest.substr(1), kUrlBlanks);
    }
    if (!rest.empty() && (rest.front() == '\'' || rest.front() == '"')) {
        const char quote = rest.front();
        rest.remove_prefix(1);
        rest = rest.substr(0, rest.find(quote));
    }
    return rest.empty() ? std::nullopt : std::optional<std::string_view>(rest);
}

// The address of a "<base href>" the links are read against; nothing for a
// base that names no web address, which leaves the next one to count.
std::optional<std::string> base_address(const text::HtmlElement& element) {
    if (const auto href = element.attribute("href")) {
        std::string url = cleaned(*href);
        if (is_web_address(url)) {
            return url;
        }
    }
    return std::nullopt;
}

// The reference and the text of a navigating element; nothing for any other.
std::optional<FoundLink> reference_of(const text::HtmlElement& element) {
    const std::string tag = element.tag();
    if (tag == kAnchorTag) {
        if (const auto href = element.attribute("href")) {
            return FoundLink{std::string(*href), element.text(kLongestLinkText)};
        }
    } else if (tag == kAreaTag) {
        if (const auto href = element.attribute("href")) {
            return FoundLink{std::string(*href),
                             std::string(element.attribute("alt").value_or(""))};
        }
    } else if (tag == kFormTag) {
        if (const auto action = element.attribute("action")) {
            return FoundLink{std::string(*action), {}};
        }
    } else if (tag == kMetaTag) {
        const auto equiv = element.attribute("http-equiv");
        const auto content = element.attribute("content");
        if (equiv && content && text::to_lower_ascii(*equiv) == "refresh") {
            if (const auto address = refresh_address(*content)) {
                return FoundLink{std::string(*address), {}};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

void for_each_html_link(std::string_view html, const std::function<bool(FoundLink)>& found) {
    const text::HtmlDocument document(html, kAnchorTag, kLongestLinkText);
    // One walk finds the base, which counts for the links before it too, and
    // the elements that may navigate, read against it afterwards.
    std::optional<std::string> base;
    std::vector<text::HtmlElement> navigating;
    document.for_each_element([&](const text::HtmlElement& element) {
        const std::string tag = element.tag();
        if (tag == kBaseTag) {
            base = base ? base : base_address(element);
        } else if (std::ranges::find(kNavigatingTags, tag) != kNavigatingTags.end()) {
            navigating.push_back(element);
        }
    });
    for (const text::HtmlElement& element : navigating) {
        std::optional<FoundLink> link = reference_of(element);
        if (!link) {
            continue;
        }
        std::optional<std::string> target = target_of(link->url, base);
        if (target && !found({std::move(*target), std::move(link->text)})) {
            return;
        }
    }
}

}  // namespace tavrion::scanner::mail

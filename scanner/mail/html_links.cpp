#include "scanner/mail/html_links.h"

#include <optional>
#include <string>

#include "net/url_parts.h"
#include "text/ascii_text.h"
#include "text/html_document.h"

namespace tavrion::scanner::mail {
namespace {

// The white space a browser strips around an address, and inside it.
constexpr std::string_view kUrlBlanks = " \t\r\n\f";
constexpr std::size_t kLongestLinkText = 1024;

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

std::optional<std::string> document_base(const text::HtmlDocument& document) {
    std::optional<std::string> base;
    document.for_each_element([&base](const text::HtmlElement& element) {
        if (base || element.tag() != "base") {
            return;
        }
        if (const auto href = element.attribute("href")) {
            const std::string url = cleaned(*href);
            if (is_web_address(url)) {
                base = url;
            }
        }
    });
    return base;
}

// The reference and the text of a navigating element; nothing for any other.
std::optional<FoundLink> reference_of(const text::HtmlElement& element) {
    const std::string tag = element.tag();
    if (tag == "a") {
        if (const auto href = element.attribute("href")) {
            return FoundLink{std::string(*href), element.text(kLongestLinkText)};
        }
    } else if (tag == "area") {
        if (const auto href = element.attribute("href")) {
            return FoundLink{std::string(*href),
                             std::string(element.attribute("alt").value_or(""))};
        }
    } else if (tag == "form") {
        if (const auto action = element.attribute("action")) {
            return FoundLink{std::string(*action), {}};
        }
    } else if (tag == "meta") {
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
    const text::HtmlDocument document(html);
    const std::optional<std::string> base = document_base(document);
    bool stopped = false;
    document.for_each_element([&](const text::HtmlElement& element) {
        if (stopped) {
            return;
        }
        std::optional<FoundLink> link = reference_of(element);
        if (!link) {
            return;
        }
        std::optional<std::string> target = target_of(link->url, base);
        if (target && !found({std::move(*target), std::move(link->text)})) {
            stopped = true;
        }
    });
}

}  // namespace tavrion::scanner::mail

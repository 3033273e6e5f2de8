#include "scanner/mail/text_links.h"

#include <algorithm>
#include <array>

#include "text/ascii_text.h"

namespace tavrion::scanner::mail {
namespace {

constexpr std::array<std::string_view, 3> kStarts{"https://", "http://", "www."};
// Characters an address never holds in running text.
constexpr std::string_view kAddressEnd = " \t\r\n\"'<>`";
constexpr std::string_view kTrailingPunctuation = ".,;:!?*";
constexpr std::array<std::pair<char, char>, 3> kBrackets{{{'(', ')'}, {'[', ']'}, {'{', '}'}}};

bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool is_word_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/' || c == '@';
}

// How many of `c` the address holds: a closing bracket at its end belongs to
// it only when the address opened one.
std::size_t count_of(std::string_view text, char c) {
    return static_cast<std::size_t>(std::ranges::count(text, c));
}

std::string_view without_trailing(std::string_view address) {
    for (bool changed = true; changed && !address.empty();) {
        changed = false;
        const char last = address.back();
        if (kTrailingPunctuation.find(last) != std::string_view::npos) {
            address.remove_suffix(1);
            changed = true;
            continue;
        }
        for (const auto& [open, close] : kBrackets) {
            if (last == close && count_of(address, close) > count_of(address, open)) {
                address.remove_suffix(1);
                changed = true;
            }
        }
    }
    return address;
}

// The start of an address at `at`, in any letter case, and where its body
// begins; 0 when none starts there.
std::size_t start_length(std::string_view lower, std::size_t at) {
    for (const std::string_view start : kStarts) {
        if (lower.substr(at, start.size()) == start) {
            return start.size();
        }
    }
    return 0;
}

}  // namespace

void for_each_text_link(std::string_view text, const std::function<bool(FoundLink)>& found) {
    const std::string lower = text::to_lower_ascii(text);
    // Each search goes on from where it last stopped, so that the text is
    // read once however many addresses it holds.
    std::size_t next_http = lower.find("http");
    std::size_t next_www = lower.find("www.");
    std::size_t at = 0;
    while (at < text.size()) {
        if (next_http < at) {
            next_http = lower.find("http", at);
        }
        if (next_www < at) {
            next_www = lower.find("www.", at);
        }
        at = std::min(next_http, next_www);
        if (at == std::string::npos) {
            return;
        }
        const std::size_t start = start_length(lower, at);
        // "www." inside a word ("awww.") or a name ("x.www.y") starts nothing.
        if (start == 0 || (at > 0 && is_word_character(text[at - 1]))) {
            at += 1;
            continue;
        }
        std::size_t end = at + start;
        while (end < text.size() && kAddressEnd.find(text[end]) == std::string_view::npos &&
               !is_control(text[end])) {
            ++end;
        }
        const std::string_view address = without_trailing(text.substr(at, end - at));
        at = end;
        if (address.size() <= start) {
            continue;
        }
        if (!found({std::string(address), std::string(address)})) {
            return;
        }
    }
}

}  // namespace tavrion::scanner::mail

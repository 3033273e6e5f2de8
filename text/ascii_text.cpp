#include "text/ascii_text.h"

#include <algorithm>

namespace tavrion::text {
namespace {

// The text with each ASCII letter from `from`'s case put into `to`'s.
std::string with_letters_moved(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out) {
        if (c >= from && c <= static_cast<char>(from + 25)) {
            c = static_cast<char>(c - from + to);
        }
    }
    return out;
}

}  // namespace

std::string_view trim_ascii(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string to_lower_ascii(std::string_view text) {
    return with_letters_moved(text, 'A', 'a');
}

std::string to_upper_ascii(std::string_view text) {
    return with_letters_moved(text, 'a', 'A');
}

bool equals_lower_ascii(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char t, char l) { return lower_ascii(t) == l; });
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace tavrion::text

#pragma once

#include <string>
#include <string_view>

// Byte-level helpers for protocol texts and plain matching, where letters
// outside ASCII have no special meaning.
namespace tavrion::text {

// The text without the characters of `blanks` at either end, byte by byte:
// for protocol texts, such as the blanks and tabs around a header value.
std::string_view trim_ascii(std::string_view text, std::string_view blanks);

// ASCII-only lower-casing, for protocol texts such as header names.
std::string to_lower_ascii(std::string_view text);

// ASCII-only upper-casing, for protocol names shown to people ("HTTPS").
std::string to_upper_ascii(std::string_view text);

constexpr bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// `c` in lower case when it is an ASCII capital, else as it is.
constexpr char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` is `lower`, an ASCII word in lower case, in any letter case.
bool equals_lower_ascii(std::string_view text, std::string_view lower);

// Plain substring test, letter case as written.
bool contains(std::string_view text, std::string_view part);

}  // namespace tavrion::text

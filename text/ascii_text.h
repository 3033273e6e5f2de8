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

// Plain substring test, letter case as written.
bool contains(std::string_view text, std::string_view part);

}  // namespace tavrion::text

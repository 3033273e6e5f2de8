#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers shared by the scanner and the engine. Every text is UTF-8.
namespace tavrion::text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8, dropping every byte that does not belong to a
// well-formed sequence.
std::string decode_utf8_lossy(std::string_view bytes);

// Full Unicode lower-case mapping (one character may become several, "İ" gives
// "i̇"), independent of the user's locale. Invalid bytes are dropped first.
std::string to_lower(std::string_view utf8);

// The text without Unicode white space (the White_Space property: blanks,
// tabs, line breaks, no-break and ideographic spaces) at either end. Trimming
// stops at a byte that does not belong to a well-formed sequence.
std::string_view trim_white_space(std::string_view utf8);

// Letters, digits and the underscore, in the Unicode sense ("è" is a letter).
bool is_word_character(char32_t code_point);

// Number of code points of a well-formed UTF-8 text.
std::size_t code_point_count(std::string_view utf8);

// Shannon entropy in bits over the characters (code points) of the text;
// 0 for the empty text.
double shannon_entropy(std::string_view utf8);

// True when text[begin, end) is a whole word there: neither preceded nor
// followed by a word character.
bool is_whole_word_at(std::string_view text, std::size_t begin, std::size_t end);

}  // namespace tavrion::text

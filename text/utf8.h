#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Low-level UTF-8 stepping, used by the text helpers and the JSON writer.
namespace tavrion::text::utf8 {

struct Decoded {
    char32_t code_point;
    std::size_t length;  // bytes taken from the input
};

// Decodes the well-formed sequence that starts at `offset`, or nothing when the
// bytes there do not start one.
std::optional<Decoded> decode_at(std::string_view bytes, std::size_t offset);

// Decodes the code point that ends right before `end`, or nothing when those
// bytes are not the end of a well-formed sequence.
std::optional<Decoded> decode_before(std::string_view bytes, std::size_t end);

void append(std::string& out, char32_t code_point);

}  // namespace tavrion::text::utf8

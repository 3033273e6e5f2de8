/*
 * Decodes text one code point at a time, copies ordinary characters through and writes control
 * characters as backslash escapes. The public functions share escaped() and differ in the Layout
 * they pass, which decides whether line breaks and tabs survive.
 */
#include "text/terminal_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/utf8.h"

namespace tavrion::text {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr char32_t kDelete = 0x7F;
// C1 controls, U+0080 to U+009F; as raw bytes, the same values.
constexpr char32_t kC1First = 0x80;
constexpr char32_t kC1Last = 0x9F;

// Bidirectional controls that reorder the text after them: embeddings and
// overrides (U+202A to U+202E), isolates (U+2066 to U+2069).
struct CodePointRange {
    char32_t first;
    char32_t last;
};
constexpr std::array<CodePointRange, 2> kBidiControls{{{0x202A, 0x202E}, {0x2066, 0x2069}}};

// Fills from the right, four bits per digit, padding with zeros: hex(0x9, 2) gives "09". Higher
// bits that do not fit `digits` are dropped.
std::string hex(std::uint32_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
    }
    return text;
}

enum class Layout { lines, one_line };

bool is_c0_escaped(char32_t code_point, Layout layout) {
    const bool layout_character = code_point == '\n' || code_point == '\t';
    return code_point < 0x20 && (layout == Layout::one_line || !layout_character);
}

bool is_bidi_control(char32_t code_point) {
    return std::ranges::any_of(kBidiControls, [code_point](const CodePointRange& range) {
        return code_point >= range.first && code_point <= range.last;
    });
}

std::string escaped(std::string_view text, Layout layout) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const std::optional<utf8::Decoded> decoded = utf8::decode_at(text, index);
        if (!decoded) {
            // Malformed input advances by one byte, so decoding resumes at the very next one. A
            // stray 0x9B becomes "\x9b"; a stray 0xFF is no control and is copied unchanged.
            const auto byte = static_cast<unsigned char>(text[index]);
            if (byte >= kC1First && byte <= kC1Last) {
                safe += "\\x" + hex(byte, 2);
            } else {
                safe.push_back(text[index]);
            }
            ++index;
            continue;
        }
        const char32_t code_point = decoded->code_point;
        if (is_c0_escaped(code_point, layout) || code_point == kDelete) {
            safe += "\\x" + hex(code_point, 2);
        } else if ((code_point >= kC1First && code_point <= kC1Last) ||
                   is_bidi_control(code_point)) {
            safe += "\\u" + hex(code_point, 4);
        } else {
            safe.append(text.substr(index, decoded->length));
        }
        index += decoded->length;
    }
    return safe;
}

}  // namespace

std::string terminal_safe(std::string_view text) {
    return escaped(text, Layout::lines);
}

std::string one_line(std::string_view text) {
    return escaped(text, Layout::one_line);
}

std::string log_line(std::string_view message) {
    // For "\na\nb\n", first is 1 and end is 4, so the break between a and b is escaped. For
    // "\n\n", both searches return npos: min makes first 2, npos + 1 wraps to 0 and max lifts end
    // to 2, leaving an empty middle and both breaks in the prefix.
    const std::size_t first = std::min(message.find_first_not_of('\n'), message.size());
    const std::size_t end = std::max(message.find_last_not_of('\n') + 1, first);
    return std::string(message.substr(0, first)) + one_line(message.substr(first, end - first)) +
           std::string(message.substr(end));
}

}  // namespace tavrion::text

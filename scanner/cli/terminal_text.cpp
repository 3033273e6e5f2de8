#include "scanner/cli/terminal_text.h"

namespace tavrion::scanner::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr unsigned char kDelete = 0x7F;
// C1 controls (U+0080 to U+009F) are the UTF-8 lead byte 0xC2 followed by one
// of these.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;

std::string hex_byte(unsigned char byte) {
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

enum class Layout { lines, one_line };

bool is_c0_control(unsigned char byte, Layout layout) {
    const bool layout_character = byte == '\n' || byte == '\t';
    return (byte < 0x20 && (layout == Layout::one_line || !layout_character)) || byte == kDelete;
}

std::string escaped(std::string_view text, Layout layout) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (is_c0_control(byte, layout)) {
            safe += "\\x" + hex_byte(byte);
            continue;
        }
        if (byte == kC1Lead && index + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[index + 1]);
            if (next >= kC1First && next <= kC1Last) {
                safe += "\\u00" + hex_byte(next);
                ++index;
                continue;
            }
        }
        safe.push_back(text[index]);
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

}  // namespace tavrion::scanner::cli

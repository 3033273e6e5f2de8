#include "text/utf8.h"

namespace tavrion::text::utf8 {
namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationTag = 0x80;
constexpr std::size_t kLongestSequence = 4;

bool is_continuation(unsigned char byte) {
    return (byte & kContinuationMask) == kContinuationTag;
}

// Well-formed ranges of the second byte (Unicode, table 3-7): they exclude
// overlong forms, surrogates and code points above U+10FFFF.
bool second_byte_allowed(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0 && second <= 0xBF;
        case 0xED:
            return second >= 0x80 && second <= 0x9F;
        case 0xF0:
            return second >= 0x90 && second <= 0xBF;
        case 0xF4:
            return second >= 0x80 && second <= 0x8F;
        default:
            return is_continuation(second);
    }
}

}  // namespace

std::optional<Decoded> decode_at(std::string_view bytes, std::size_t offset) {
    if (offset >= bytes.size()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(bytes[offset]);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (offset + length > bytes.size()) {
        return std::nullopt;
    }
    if (!second_byte_allowed(lead, static_cast<unsigned char>(bytes[offset + 1]))) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[offset + i]);
        if (!is_continuation(byte)) {
            return std::nullopt;
        }
        code_point = (code_point << 6) | (byte & 0x3Fu);
    }
    return Decoded{code_point, length};
}

std::optional<Decoded> decode_before(std::string_view bytes, std::size_t end) {
    for (std::size_t length = 1; length <= kLongestSequence && length <= end; ++length) {
        const std::size_t start = end - length;
        if (!is_continuation(static_cast<unsigned char>(bytes[start]))) {
            auto decoded = decode_at(bytes, start);
            if (decoded && decoded->length == length) {
                return decoded;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void append(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

}  // namespace tavrion::text::utf8

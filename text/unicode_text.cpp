#include "text/unicode_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unicode/uchar.h>
#include <unordered_map>
#include <vector>

#include "text/utf8.h"

namespace tavrion::text {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Where the ASCII bytes from `offset` end, eight at a time: most text is
// ASCII, and an e-mail part of ten MiB is checked whole.
std::size_t ascii_end(std::string_view bytes, std::size_t offset) {
    std::uint64_t word = 0;
    while (offset + sizeof word <= bytes.size()) {
        std::memcpy(&word, bytes.data() + offset, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
        offset += sizeof word;
    }
    while (offset < bytes.size() && static_cast<unsigned char>(bytes[offset]) < 0x80) {
        ++offset;
    }
    return offset;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t offset = ascii_end(bytes, 0); offset < bytes.size();
         offset = ascii_end(bytes, offset)) {
        const auto decoded = utf8::decode_at(bytes, offset);
        if (!decoded) {
            return false;
        }
        offset += decoded->length;
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t offset = 0; offset < bytes.size();) {
        const auto decoded = utf8::decode_at(bytes, offset);
        if (!decoded) {
            ++offset;  // a byte outside any well-formed sequence is dropped
            continue;
        }
        out.append(bytes.substr(offset, decoded->length));
        offset += decoded->length;
    }
    return out;
}

std::string_view trim_white_space(std::string_view utf8_text) {
    const auto is_white_space = [](const std::optional<utf8::Decoded>& decoded) {
        return decoded && u_isUWhiteSpace(static_cast<UChar32>(decoded->code_point)) != 0;
    };
    while (!utf8_text.empty()) {
        const auto first = utf8::decode_at(utf8_text, 0);
        if (!is_white_space(first)) {
            break;
        }
        utf8_text.remove_prefix(first->length);
    }
    while (!utf8_text.empty()) {
        const auto last = utf8::decode_before(utf8_text, utf8_text.size());
        if (!is_white_space(last)) {
            break;
        }
        utf8_text.remove_suffix(last->length);
    }
    return utf8_text;
}

bool is_word_character(char32_t code_point) {
    if (code_point == U'_') {
        return true;
    }
    const auto category_mask = U_GET_GC_MASK(static_cast<UChar32>(code_point));
    return (category_mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::size_t code_point_count(std::string_view utf8_text) {
    std::size_t count = 0;
    for (const char c : utf8_text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

double shannon_entropy(std::string_view utf8_text) {
    // Terms are summed in order of first occurrence, so that values right at a
    // threshold come out the same on every platform.
    std::unordered_map<char32_t, std::size_t> slot_of;
    std::vector<std::size_t> counts;
    std::size_t total = 0;
    for (std::size_t offset = 0; offset < utf8_text.size();) {
        const auto decoded = utf8::decode_at(utf8_text, offset);
        const char32_t code_point =
            decoded ? decoded->code_point : static_cast<unsigned char>(utf8_text[offset]);
        offset += decoded ? decoded->length : 1;
        const auto [slot, inserted] = slot_of.try_emplace(code_point, counts.size());
        if (inserted) {
            counts.push_back(0);
        }
        ++counts[slot->second];
        ++total;
    }
    double entropy = 0.0;
    for (const std::size_t count : counts) {
        const double p = static_cast<double>(count) / static_cast<double>(total);
        entropy -= p * std::log2(p);
    }
    return entropy;
}

bool is_whole_word_at(std::string_view text, std::size_t begin, std::size_t end) {
    const auto before = utf8::decode_before(text, begin);
    if (before && is_word_character(before->code_point)) {
        return false;
    }
    const auto after = utf8::decode_at(text, end);
    return !(after && is_word_character(after->code_point));
}

}  // namespace tavrion::text

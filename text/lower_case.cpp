// to_lower (declared in text/unicode_text.h): ICU's full lower-case mapping
// in the root locale, with a fast path that gives the same bytes.
//
// In the root locale every code point maps on its own, whatever surrounds it,
// except the capital sigma, which becomes the final sigma at the end of a
// word. Most code points also map to a single code point (ICU's simple
// mapping). A table built once from ICU marks, for each BMP code point, its
// simple lower case and whether the simple mapping is the whole answer; the
// rest go to ICU together with their context. That context ends at the
// nearest code point on either side that is neither cased nor
// case-ignorable, where ICU's own look-around for the final sigma stops too.
#include <array>
#include <cstdint>
#include <cstring>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace tavrion::text {
namespace {

constexpr std::uint32_t kCodePointBits = 0x1FFFFF;
constexpr std::uint32_t kNeedsIcu = 1u << 30;     // the simple mapping is not the whole answer
constexpr std::uint32_t kEndsContext = 1u << 31;  // neither cased nor case-ignorable
constexpr char32_t kBmpEnd = 0x10000;
constexpr char32_t kSurrogatesBegin = 0xD800;
constexpr char32_t kSurrogatesEnd = 0xE000;

std::string icu_lower(std::string_view utf8_text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8_text.data(), static_cast<std::int32_t>(utf8_text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string utf8_of(char32_t code_point) {
    std::string out;
    utf8::append(out, code_point);
    return out;
}

bool ends_context(char32_t code_point) {
    const auto c = static_cast<UChar32>(code_point);
    return u_hasBinaryProperty(c, UCHAR_CASED) == 0 &&
           u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE) == 0;
}

// The simple mapping is the whole answer when ICU gives it for the code point
// alone, after a cased letter, and between two of them.
bool simple_mapping_suffices(char32_t code_point, char32_t simple) {
    const std::string alone = utf8_of(code_point);
    const std::string lowered = utf8_of(simple);
    return icu_lower(alone) == lowered && icu_lower("A" + alone) == "a" + lowered &&
           icu_lower("A" + alone + "A") == "a" + lowered + "a";
}

std::uint32_t entry_for(char32_t code_point) {
    const auto simple = static_cast<char32_t>(u_tolower(static_cast<UChar32>(code_point)));
    std::uint32_t entry = simple;
    if (code_point >= kSurrogatesBegin && code_point < kSurrogatesEnd) {
        return entry | kNeedsIcu;  // never decoded from well-formed UTF-8
    }
    if (ends_context(code_point)) {
        entry |= kEndsContext;
    }
    if (!simple_mapping_suffices(code_point, simple)) {
        entry |= kNeedsIcu;
    }
    return entry;
}

using BmpTable = std::array<std::uint32_t, kBmpEnd>;

const BmpTable& bmp_table() {
    static const auto table = [] {
        auto entries = std::make_unique<BmpTable>();
        for (char32_t c = 0; c < kBmpEnd; ++c) {
            (*entries)[c] = entry_for(c);
        }
        return entries;
    }();
    return *table;
}

std::uint32_t entry_of(const BmpTable& table, char32_t code_point) {
    return code_point < kBmpEnd ? table[code_point] : kNeedsIcu;
}

bool context_ends_at(const BmpTable& table, char32_t code_point) {
    return code_point < kBmpEnd ? (table[code_point] & kEndsContext) != 0
                                : ends_context(code_point);
}

std::size_t utf8_length(char32_t code_point) {
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < kBmpEnd ? 3 : 4;
}

// Eight ASCII bytes at once: each of 'A'..'Z' gains 0x20.
std::uint64_t lower_ascii_word(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const std::uint64_t at_least_a = word + kOnes * (0x80 - 'A');
    const std::uint64_t above_z = word + kOnes * (0x7F - 'Z');
    const std::uint64_t capitals = (at_least_a ^ above_z) & kHighBits;
    return word | (capitals >> 2);
}

bool all_ascii(std::uint64_t word) {
    return (word & 0x8080808080808080) == 0;
}

// Lower-cases well-formed UTF-8.
class Lowering {
  public:
    explicit Lowering(std::string_view text) : text_(text), table_(bmp_table()) {
        out_.reserve(text.size());
    }

    // Empty when the text is not well-formed.
    std::optional<std::string> run() {
        while (at_ < text_.size()) {
            if (!ascii_words() && !one_code_point()) {
                return std::nullopt;
            }
        }
        return std::move(out_);
    }

  private:
    bool ascii_words() {
        bool any = false;
        while (at_ + sizeof(std::uint64_t) <= text_.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text_.data() + at_, sizeof word);
            if (!all_ascii(word)) {
                break;
            }
            word = lower_ascii_word(word);
            out_.append(reinterpret_cast<const char*>(&word), sizeof word);
            at_ += sizeof word;
            any = true;
        }
        return any;
    }

    bool one_code_point() {
        const auto decoded = utf8::decode_at(text_, at_);
        if (!decoded) {
            return false;
        }
        const std::uint32_t entry = entry_of(table_, decoded->code_point);
        if ((entry & kNeedsIcu) != 0) {
            return context_through_icu(decoded->length);
        }
        const auto lower = static_cast<char32_t>(entry & kCodePointBits);
        if (lower < 0x80) {
            out_.push_back(static_cast<char>(lower));
        } else {
            utf8::append(out_, lower);
        }
        at_ += decoded->length;
        return true;
    }

    // Hands ICU the code point at at_ with its context: back to the last code
    // point that ends one (taking back what the fast path wrote for them) and
    // on to the next. False at a malformed byte.
    bool context_through_icu(std::size_t length) {
        std::size_t begin = at_;
        std::size_t written = 0;
        if (!context_ends_at(table_, utf8::decode_at(text_, at_)->code_point)) {
            while (begin > 0) {
                const auto before = utf8::decode_before(text_, begin);
                if (context_ends_at(table_, before->code_point)) {
                    break;
                }
                written += utf8_length(
                    static_cast<char32_t>(entry_of(table_, before->code_point) & kCodePointBits));
                begin -= before->length;
            }
        }
        std::size_t end = at_ + length;
        while (end < text_.size()) {
            const auto next = utf8::decode_at(text_, end);
            if (!next) {
                return false;
            }
            if (context_ends_at(table_, next->code_point)) {
                break;
            }
            end += next->length;
        }
        out_.resize(out_.size() - written);
        out_ += icu_lower(text_.substr(begin, end - begin));
        at_ = end;
        return true;
    }

    std::string_view text_;
    const BmpTable& table_;
    std::string out_;
    std::size_t at_ = 0;
};

}  // namespace

std::string to_lower(std::string_view utf8_text) {
    if (auto lowered = Lowering(utf8_text).run()) {
        return std::move(*lowered);
    }
    // Malformed bytes are dropped first, so that the letters on either side
    // are each other's context.
    return *Lowering(decode_utf8_lossy(utf8_text)).run();
}

}  // namespace tavrion::text

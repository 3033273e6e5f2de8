#include "scanner/blacklist/dot_pattern_set.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <unicode/unistr.h>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace tavrion::scanner {
namespace {

// ICU's operators outside a set, the dot apart.
constexpr std::string_view kOperators = "\\^$|?*+()[]{}";
constexpr char32_t kAnyCharacter = U'.';
// What ICU's dot does not match without the DOTALL flag.
constexpr std::u32string_view kLineTerminators = U"\n\v\f\r\u0085\u2028\u2029";
constexpr std::size_t kLongestPattern = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint32_t kEmptySlot = std::numeric_limits<std::uint32_t>::max();
// Polynomial hashing of code points, modulo 2^64; the upper half is filed.
constexpr std::uint64_t kHashBase = 0x100000001B3;
constexpr std::uint32_t kSlotMixer = 0x9E3779B1;

using CodePoints = std::u32string;

CodePoints code_points_of(std::string_view utf8_text) {
    CodePoints out;
    for (std::size_t at = 0; at < utf8_text.size();) {
        const auto decoded = text::utf8::decode_at(utf8_text, at);
        out.push_back(decoded->code_point);
        at += decoded->length;
    }
    return out;
}

// The domain as ICU sees it: malformed UTF-8 becomes U+FFFD.
CodePoints code_points_as_icu_reads(std::string_view domain) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(domain.data(), static_cast<std::int32_t>(domain.size())));
    CodePoints out;
    for (std::int32_t at = 0; at < unicode.length();) {
        const UChar32 c = unicode.char32At(at);
        out.push_back(static_cast<char32_t>(c));
        at += U16_LENGTH(c);
    }
    return out;
}

bool is_line_terminator(char32_t c) {
    return kLineTerminators.find(c) != std::u32string_view::npos;
}

std::uint64_t hash_of(std::u32string_view stretch) {
    std::uint64_t hash = 0;
    for (const char32_t c : stretch) {
        hash = hash * kHashBase + c + 1;
    }
    return hash;
}

std::uint32_t filed_hash(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

struct Stretch {
    std::size_t offset;
    std::size_t length;
};

// The maximal runs of characters other than the dot.
std::vector<Stretch> literal_stretches(const CodePoints& pattern) {
    std::vector<Stretch> stretches;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t begin = pattern.find_first_not_of(kAnyCharacter, at);
        if (begin == CodePoints::npos) {
            break;
        }
        const std::size_t end = std::min(pattern.find(kAnyCharacter, begin), pattern.size());
        stretches.push_back({begin, end - begin});
        at = end;
    }
    return stretches;
}

std::u32string_view view(const CodePoints& text, const Stretch& stretch) {
    return std::u32string_view(text).substr(stretch.offset, stretch.length);
}

// True when the pattern matches the domain from `start` on.
bool matches_at(std::string_view pattern, const CodePoints& domain, std::size_t start) {
    std::size_t at = start;
    for (std::size_t offset = 0; offset < pattern.size(); ++at) {
        const auto decoded = text::utf8::decode_at(pattern, offset);
        offset += decoded->length;
        if (at >= domain.size()) {
            return false;
        }
        const bool same = decoded->code_point == kAnyCharacter ? !is_line_terminator(domain[at])
                                                               : decoded->code_point == domain[at];
        if (!same) {
            return false;
        }
    }
    return true;
}

// The hashes of every literal stretch of every pattern, sorted: how many
// patterns share a stretch.
std::vector<std::uint64_t> sorted_stretch_hashes(
    const std::vector<DotPatternSet::Pattern>& patterns) {
    std::vector<std::uint64_t> hashes;
    for (const DotPatternSet::Pattern& pattern : patterns) {
        const CodePoints code_points = code_points_of(*pattern.text);
        for (const Stretch& stretch : literal_stretches(code_points)) {
            hashes.push_back(hash_of(view(code_points, stretch)));
        }
    }
    std::sort(hashes.begin(), hashes.end());
    return hashes;
}

// The stretch the fewest others share, so that a common one ("com") is
// seldom what a search checks patterns for; the longer one of two alike.
Stretch rarest(const CodePoints& pattern, const std::vector<Stretch>& stretches,
               const std::vector<std::uint64_t>& all_stretches) {
    const auto sharing = [&](const Stretch& stretch) {
        const auto [first, last] = std::equal_range(all_stretches.begin(), all_stretches.end(),
                                                    hash_of(view(pattern, stretch)));
        return last - first;
    };
    return *std::min_element(
        stretches.begin(), stretches.end(), [&](const Stretch& a, const Stretch& b) {
            const auto shared_a = sharing(a);
            const auto shared_b = sharing(b);
            return shared_a != shared_b ? shared_a < shared_b : a.length > b.length;
        });
}

// What a pattern of dots alone needs to be found.
std::size_t longest_run_without_line_break(const CodePoints& domain) {
    std::size_t longest = 0;
    std::size_t current = 0;
    for (const char32_t c : domain) {
        current = is_line_terminator(c) ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
}

using Found = std::optional<DotPatternSet::Pattern>;

Found earlier(Found a, Found b) {
    if (!a || (b && b->id < a->id)) {
        return b;
    }
    return a;
}

}  // namespace

bool DotPatternSet::accepts(std::string_view pattern) {
    return !pattern.empty() && pattern.find_first_of(kOperators) == std::string_view::npos &&
           pattern.find('\0') == std::string_view::npos && text::is_valid_utf8(pattern) &&
           text::code_point_count(pattern) <= kLongestPattern;
}

DotPatternSet::DotPatternSet(const std::vector<Pattern>& patterns) {
    file(patterns);
}

void DotPatternSet::file(const std::vector<Pattern>& patterns) {
    const std::vector<std::uint64_t> all_stretches = sorted_stretch_hashes(patterns);
    std::vector<Record> records;
    records.reserve(patterns.size());
    for (const Pattern& pattern : patterns) {
        const CodePoints code_points = code_points_of(*pattern.text);
        const std::vector<Stretch> stretches = literal_stretches(code_points);
        if (stretches.empty()) {
            dots_only_.push_back(pattern);
            continue;
        }
        const Stretch chosen = rarest(code_points, stretches, all_stretches);
        records.push_back({filed_hash(hash_of(view(code_points, chosen))), pattern.id, pattern.text,
                           static_cast<std::uint16_t>(chosen.offset)});
        stretch_lengths_.push_back(static_cast<std::uint16_t>(chosen.length));
    }
    std::sort(stretch_lengths_.begin(), stretch_lengths_.end());
    stretch_lengths_.erase(std::unique(stretch_lengths_.begin(), stretch_lengths_.end()),
                           stretch_lengths_.end());
    stretch_lengths_.shrink_to_fit();
    std::sort(dots_only_.begin(), dots_only_.end(),
              [](const Pattern& a, const Pattern& b) { return a.id < b.id; });
    store(std::move(records));
}

void DotPatternSet::store(std::vector<Record> records) {
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.id < b.id;
    });
    hashes_.reserve(records.size());
    ids_.reserve(records.size());
    texts_.reserve(records.size());
    stretch_offsets_.reserve(records.size());
    for (const Record& record : records) {
        hashes_.push_back(record.hash);
        ids_.push_back(record.id);
        texts_.push_back(record.text);
        stretch_offsets_.push_back(record.offset);
    }
    // Room for twice as many hashes as there are, and at least two slots.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(2, 2 * records.size())), kEmptySlot);
    for (std::size_t r = 0; r < hashes_.size(); ++r) {
        if (r > 0 && hashes_[r] == hashes_[r - 1]) {
            continue;
        }
        std::size_t slot = first_slot(hashes_[r]);
        while (slots_[slot] != kEmptySlot) {
            slot = next_slot(slot);
        }
        slots_[slot] = static_cast<std::uint32_t>(r);
    }
}

std::size_t DotPatternSet::first_slot(std::uint32_t hash) const {
    const int shift = 32 - std::countr_zero(slots_.size());
    return (hash * kSlotMixer) >> shift;
}

std::size_t DotPatternSet::next_slot(std::size_t slot) const {
    return (slot + 1) & (slots_.size() - 1);
}

std::optional<std::size_t> DotPatternSet::run_of(std::uint32_t hash) const {
    for (std::size_t slot = first_slot(hash);; slot = next_slot(slot)) {
        const std::uint32_t record = slots_[slot];
        if (record == kEmptySlot) {
            return std::nullopt;
        }
        if (hashes_[record] == hash) {
            return record;
        }
    }
}

std::optional<DotPatternSet::Pattern> DotPatternSet::first_match(std::string_view domain) const {
    const CodePoints code_points = code_points_as_icu_reads(domain);
    return earlier(first_filed_match(code_points), first_dots_only_match(code_points));
}

template <typename OnMatch>
void DotPatternSet::for_each_filed_match(const CodePoints& domain, OnMatch found) const {
    std::vector<std::uint64_t> prefix(domain.size() + 1, 0);
    for (std::size_t i = 0; i < domain.size(); ++i) {
        prefix[i + 1] = prefix[i] * kHashBase + domain[i] + 1;
    }
    std::uint32_t bound = std::numeric_limits<std::uint32_t>::max();
    for (const std::uint16_t length : stretch_lengths_) {
        if (length > domain.size()) {
            break;
        }
        std::uint64_t shift = 1;
        for (std::uint16_t n = 0; n < length; ++n) {
            shift *= kHashBase;
        }
        for (std::size_t at = 0; at + length <= domain.size(); ++at) {
            const std::uint32_t hash = filed_hash(prefix[at + length] - prefix[at] * shift);
            const auto run = run_of(hash);
            if (!run) {
                continue;
            }
            // A run lists its patterns by id, so the bound ends it.
            for (std::size_t r = *run; r < hashes_.size() && hashes_[r] == hash; ++r) {
                if (ids_[r] >= bound) {
                    break;
                }
                if (stretch_offsets_[r] <= at &&
                    matches_at(*texts_[r], domain, at - stretch_offsets_[r])) {
                    bound = found(r);
                }
            }
        }
    }
}

Found DotPatternSet::first_filed_match(const CodePoints& domain) const {
    Found first;
    // Past the first found so far, none can win.
    for_each_filed_match(domain, [&](std::size_t record) {
        first = Pattern{ids_[record], texts_[record]};
        return ids_[record];
    });
    return first;
}

std::vector<DotPatternSet::Pattern> DotPatternSet::all_matches(std::string_view domain) const {
    const CodePoints code_points = code_points_as_icu_reads(domain);
    std::vector<Pattern> found;
    for_each_filed_match(code_points, [&](std::size_t record) {
        found.push_back({ids_[record], texts_[record]});
        return std::numeric_limits<std::uint32_t>::max();
    });
    const std::size_t longest = longest_run_without_line_break(code_points);
    for (const Pattern& pattern : dots_only_) {
        if (pattern.text->size() <= longest) {
            found.push_back(pattern);
        }
    }
    // A pattern found at several places is listed once.
    std::sort(found.begin(), found.end(),
              [](const Pattern& a, const Pattern& b) { return a.id < b.id; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Pattern& a, const Pattern& b) { return a.id == b.id; }),
                found.end());
    return found;
}

Found DotPatternSet::first_dots_only_match(const CodePoints& domain) const {
    const std::size_t longest = longest_run_without_line_break(domain);
    for (const Pattern& pattern : dots_only_) {
        if (pattern.text->size() <= longest) {  // dots are one byte each
            return pattern;
        }
    }
    return std::nullopt;
}

}  // namespace tavrion::scanner

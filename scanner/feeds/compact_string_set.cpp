/*
 * Stores distinct texts in one byte arena and finds them through an open-addressing table with
 * linear probing, kept in two parallel arrays, tags_ and offsets_. An insertion hashes the text,
 * probes for it, grows the table if it would pass half full, then appends the length and bytes to
 * the arena and points the slot at them. Lookups follow the same probe and compare against the
 * arena. The table size must stay a power of two, because slots are picked with a mask, and at
 * least one slot must stay empty, because an empty slot is what ends a probe.
 */
#include "scanner/feeds/compact_string_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tavrion::scanner {
namespace {

// Must be a power of two: growth doubles it, and hash & (size - 1) reaches all slots only for such
// sizes.
constexpr std::size_t kFirstSlotCount = 16;
// The table holds at most one entry per two slots: a miss, the common case of
// the piracy match, then ends after two or three probes on average.
constexpr std::size_t kSlotsPerEntry = 2;
// Set in the tag of a filled slot, so that a hash whose top seven bits are zero still differs from
// the 0 of an empty slot.
constexpr std::uint8_t kOccupied = 0x80;
constexpr int kTagShift = 57;
// A length prefix takes at most this many bytes for entries below 2 MiB; a
// longer one only costs one more growth of the arena.
constexpr std::size_t kTypicalPrefixBytes = 2;
// Prefixes whose slots are read together by contains_prefix_of.
constexpr std::size_t kPrefixBatch = 32;
// Texts whose slots insert_all reads ahead.
constexpr std::size_t kInsertBatch = 16;
constexpr std::size_t kArenaLimit = std::numeric_limits<std::uint32_t>::max();

std::uint8_t tag_of(std::uint64_t hash) {
    return static_cast<std::uint8_t>(kOccupied | (hash >> kTagShift));
}

// Length of the prefix append_to_arena writes, at seven bits a byte: 127 takes one byte, 128 takes
// two, 16384 takes three. The two loops must stay in step, or the limit check there would count
// wrongly.
std::size_t prefix_bytes(std::size_t length) {
    std::size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

}  // namespace

TextHash TextHash::of(std::string_view text) {
    TextHash hash;
    for (const char c : text) {
        hash.extend(c);
    }
    return hash;
}

// Works on a copy and leaves state_ alone, so a caller can take the hash after one character and
// go on extending, as contains_prefix_of does.
std::uint64_t TextHash::value() const {
    // MurmurHash3's 64-bit finaliser.
    std::uint64_t mixed = state_;
    mixed ^= mixed >> 33;
    mixed *= 0xff51afd7ed558ccdULL;
    mixed ^= mixed >> 33;
    mixed *= 0xc4ceb9fe1a85ec53ULL;
    mixed ^= mixed >> 33;
    return mixed;
}

void CompactStringSet::insert_all(const std::vector<std::string_view>& texts) {
    std::array<std::uint64_t, kInsertBatch> hashes{};
    for (std::size_t first = 0; first < texts.size(); first += kInsertBatch) {
        const std::size_t batch = std::min(kInsertBatch, texts.size() - first);
        // Taken afresh for each batch, since insertions may have grown the table. If it grows
        // within a batch, the remaining prefetches were for the old arrays and are merely wasted:
        // insert computes its slot again.
        const std::size_t mask = tags_.empty() ? 0 : tags_.size() - 1;
        for (std::size_t i = 0; i < batch; ++i) {
            hashes[i] = TextHash::of(texts[first + i]).value();
            if (mask != 0) {
                __builtin_prefetch(&tags_[hashes[i] & mask]);
                __builtin_prefetch(&offsets_[hashes[i] & mask]);
            }
        }
        for (std::size_t i = 0; i < batch; ++i) {
            insert(texts[first + i], hashes[i]);
        }
    }
}

bool CompactStringSet::insert(std::string_view text, std::uint64_t hash) {
    if (tags_.empty()) {
        grow_table(kFirstSlotCount);
    }
    std::size_t slot = find_slot(text, hash);
    // Tested before the growth check, so a duplicate neither enlarges the table nor touches the
    // arena.
    if (tags_[slot] != 0) {
        return false;
    }
    // With 16 slots the ninth entry gives 9 * 2 = 18 > 16 and doubles the table to 32. Growth
    // moves entries, so the slot found before it is stale and has to be looked up again.
    if ((size_ + 1) * kSlotsPerEntry > tags_.size()) {
        grow_table(tags_.size() * 2);
        slot = find_slot(text, hash);
    }
    // The append may throw, so it comes before the tag and the counters: the slot then still reads
    // as empty and the set holds what it held before.
    offsets_[slot] = append_to_arena(text);
    tags_[slot] = tag_of(hash);
    // The zero that shortest_ starts with is no real length, so the first entry replaces it
    // instead of being compared with it.
    shortest_ = size_ == 0 ? text.size() : std::min(shortest_, text.size());
    ++size_;
    longest_ = std::max(longest_, text.size());
    characters_ += text.size();
    return true;
}

bool CompactStringSet::contains(std::string_view text, const TextHash& hash) const {
    // find_slot needs a table to probe; with no slots its mask would wrap around.
    if (size_ == 0) {
        return false;
    }
    return tags_[find_slot(text, hash.value())] != 0;
}

// Tries prefix lengths from the shortest entry to the longest, capped by the text. With entries of
// 4 to 40 bytes and a text of 100, lengths 4 to 40 are tried: 37 prefixes, in batches of 32 and 5.
// The mask wraps for an unallocated table, but the size_ test returns before it is used.
bool CompactStringSet::contains_prefix_of(std::string_view text) const {
    const std::size_t mask = tags_.size() - 1;
    const std::size_t last = std::min(text.size(), longest_);
    std::size_t length = std::max<std::size_t>(shortest_, 1);
    if (size_ == 0 || length > last) {
        return false;
    }
    // Covers the characters before the first candidate's last one; the loop adds one character per
    // candidate, so the prefix of length + i ends at text[length + i - 1].
    TextHash hash = TextHash::of(text.substr(0, length - 1));
    std::array<std::uint64_t, kPrefixBatch> hashes{};
    std::array<std::uint8_t, kPrefixBatch> first_tags{};
    while (length <= last) {
        const std::size_t batch = std::min(kPrefixBatch, last - length + 1);
        for (std::size_t i = 0; i < batch; ++i) {
            hash.extend(text[length + i - 1]);
            hashes[i] = hash.value();
            first_tags[i] = tags_[hashes[i] & mask];
        }
        for (std::size_t i = 0; i < batch; ++i) {
            // An empty first slot is a miss without a probe.
            if (first_tags[i] != 0 &&
                tags_[find_slot(text.substr(0, length + i), hashes[i])] != 0) {
                return true;
            }
        }
        length += batch;
    }
    return false;
}

void CompactStringSet::reserve(std::size_t entries, std::size_t characters) {
    // Rounded up to a power of two for the mask: 1000 entries in an empty set need 2000 slots and
    // get 2048.
    const std::size_t wanted = std::bit_ceil((size_ + entries) * kSlotsPerEntry);
    if (wanted > tags_.size()) {
        grow_table(std::max(wanted, kFirstSlotCount));
    }
    arena_.reserve(arena_.size() + characters + entries * kTypicalPrefixBytes);
}

std::size_t CompactStringSet::memory_bytes() const {
    return arena_.capacity() + tags_.capacity() + offsets_.capacity() * sizeof(std::uint32_t);
}

// Decodes the length, low seven bits first, until a byte without the high bit. The bytes 0xAC 0x02
// give 44 + (2 << 7) = 300. The view points into arena_, so an append that reallocates the arena
// invalidates it.
std::string_view CompactStringSet::entry_at(std::uint32_t offset) const {
    std::size_t position = offset;
    std::size_t length = 0;
    int shift = 0;
    std::uint8_t byte = 0;
    do {
        byte = static_cast<std::uint8_t>(arena_[position++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        shift += 7;
    } while ((byte & 0x80) != 0);
    return {arena_.data() + position, length};
}

// Needs an allocated table, and ends because the load limit leaves empty slots. Comparing tags
// first spares most reads of the arena; an equal tag proves nothing by itself, so the text is
// compared too.
std::size_t CompactStringSet::find_slot(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = tags_.size() - 1;
    const std::uint8_t tag = tag_of(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint8_t held = tags_[slot];
        if (held == 0 || (held == tag && entry_at(offsets_[slot]) == text)) {
            return slot;
        }
    }
}

// Slots keep just seven bits of each hash, too few to place an entry in a larger table, so each
// entry is hashed again from its arena bytes. The arena itself does not move, and the offsets stay
// valid.
void CompactStringSet::grow_table(std::size_t slot_count) {
    const std::vector<std::uint8_t> old_tags =
        std::exchange(tags_, std::vector<std::uint8_t>(slot_count, 0));
    const std::vector<std::uint32_t> old_offsets =
        std::exchange(offsets_, std::vector<std::uint32_t>(slot_count, 0));
    for (std::size_t slot = 0; slot < old_tags.size(); ++slot) {
        if (old_tags[slot] != 0) {
            place(old_offsets[slot], TextHash::of(entry_at(old_offsets[slot])).value());
        }
    }
}

// Compares no texts: the entries being moved are already distinct, so the first free slot will do.
void CompactStringSet::place(std::uint32_t offset, std::uint64_t hash) {
    const std::size_t mask = tags_.size() - 1;
    std::size_t slot = hash & mask;
    while (tags_[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    tags_[slot] = tag_of(hash);
    offsets_[slot] = offset;
}

std::uint32_t CompactStringSet::append_to_arena(std::string_view text) {
    // Checked before a byte is written, so a refused text leaves no partial entry, and the offset
    // below always fits in 32 bits.
    if (arena_.size() + prefix_bytes(text.size()) + text.size() > kArenaLimit) {
        throw std::length_error("the threat-intelligence set is full (4 GiB of entries)");
    }
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    std::size_t length = text.size();
    while (length >= 0x80) {
        arena_.push_back(static_cast<char>(0x80 | (length & 0x7F)));
        length >>= 7;
    }
    arena_.push_back(static_cast<char>(length));
    arena_.insert(arena_.end(), text.begin(), text.end());
    return offset;
}

}  // namespace tavrion::scanner

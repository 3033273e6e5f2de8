#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A set of texts sized for threat-intelligence feeds of millions of lines:
// the characters live in one arena, and an open-addressing table holds a
// one-byte tag and a four-byte arena offset per slot, so that an entry costs
// its characters, a one- or two-byte length and 10 to 20 bytes of table.
// Lookups take a view and copy nothing.
namespace tavrion::scanner {

// The hash the set uses, built one character at a time: a caller that looks up
// every prefix of a text extends one hash instead of hashing each prefix anew.
class TextHash {
  public:
    static TextHash of(std::string_view text);

    void extend(char c) { state_ = (state_ ^ static_cast<unsigned char>(c)) * kPrime; }
    // The finished hash of the characters so far.
    std::uint64_t value() const;

  private:
    // FNV-1a over the bytes; value() mixes the state so that both the low
    // bits (the slot) and the high bits (the tag) depend on every byte.
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t state_ = kOffsetBasis;
};

class CompactStringSet {
  public:
    // True when `text` was not in the set yet. Throws std::length_error once
    // the arena would outgrow its four-byte offsets (4 GiB of characters).
    bool insert(std::string_view text) { return insert(text, TextHash::of(text).value()); }
    // Inserts every text, with the table slots of the next few read ahead so
    // that their cache misses overlap: a feed of millions of lines goes in
    // at a fraction of the cost of one insert after another.
    void insert_all(const std::vector<std::string_view>& texts);
    bool contains(std::string_view text) const { return contains(text, TextHash::of(text)); }
    // `hash` must be the hash of `text`.
    bool contains(std::string_view text, const TextHash& hash) const;

    // Whether some non-empty prefix of `text` is an entry. The candidates'
    // slots are read in batches before any is examined, so that their cache
    // misses overlap in a table of millions of entries.
    bool contains_prefix_of(std::string_view text) const;

    // Room for `entries` more entries holding `characters` bytes in all, so
    // that a batch is added without repeated growth.
    void reserve(std::size_t entries, std::size_t characters);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes of the shortest and the longest entry.
    std::size_t shortest() const { return shortest_; }
    std::size_t longest() const { return longest_; }
    // Bytes of all entries' characters.
    std::size_t characters() const { return characters_; }
    // Heap bytes held: the arena, the tags and the offsets, spare room included.
    std::size_t memory_bytes() const;

  private:
    bool insert(std::string_view text, std::uint64_t hash);
    std::string_view entry_at(std::uint32_t offset) const;
    // The slot holding `text`, or the empty slot where it belongs.
    std::size_t find_slot(std::string_view text, std::uint64_t hash) const;
    void grow_table(std::size_t slot_count);
    void place(std::uint32_t offset, std::uint64_t hash);
    std::uint32_t append_to_arena(std::string_view text);

    std::vector<char> arena_;             // per entry: its length (LEB128), then its bytes
    std::vector<std::uint8_t> tags_;      // 0: empty slot; else 0x80 | seven bits of hash
    std::vector<std::uint32_t> offsets_;  // arena offset of the slot's entry
    std::size_t size_ = 0;
    std::size_t shortest_ = 0;
    std::size_t longest_ = 0;
    std::size_t characters_ = 0;
};

}  // namespace tavrion::scanner

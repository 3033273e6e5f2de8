#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrion::text {

// Finds every occurrence of many literal byte patterns in one pass over a text
// (Aho-Corasick, compiled to a full transition table over byte classes).
//
// Two kinds of pattern share the pass: exact ones, and a few matched as if one
// chosen byte were removed from them and from the text (with the blank,
// `onclick = "x"` then holds `onclick="x"`). The two automata are joined into
// one whose states are the pairs of their states that a text can reach. Long
// texts are cut into a few stretches walked side by side, so that the table
// look-ups of one stretch overlap those of the others instead of each waiting
// for the one before.
class KeywordAutomaton {
  public:
    // Pattern indices run through `patterns` and then `patterns_ignoring_byte`.
    // Empty patterns, and those made only of the ignored byte, are never
    // reported.
    explicit KeywordAutomaton(std::span<const std::string_view> patterns,
                              std::span<const std::string_view> patterns_ignoring_byte = {},
                              unsigned char ignored_byte = ' ');

    // Calls on_match(pattern, end) once for every occurrence of every pattern,
    // overlapping ones included; `end` is the offset just past its last byte.
    // Occurrences come in text order within each stretch, not across them.
    template <typename OnMatch>
    void for_each_match(std::string_view text, OnMatch&& on_match) const;

    // In bytes, the ignored ones included.
    std::size_t pattern_length(std::size_t pattern) const { return pattern_lengths_[pattern]; }

  private:
    static constexpr std::size_t kStretches = 4;
    // Below this, one stretch is as quick as several.
    static constexpr std::size_t kMinStretchedText = 4096;

    // A state is held as the offset of its row in the table, so that a step
    // is one addition and one load. Silent states come first and, from a power
    // of two on, the reporting ones, so that one mask over several states
    // tells whether any of them reports.
    using Row = std::uint32_t;
    using ByteClass = std::uint16_t;

    ByteClass class_of(char byte) const { return byte_class_[static_cast<unsigned char>(byte)]; }
    Row step(Row row, ByteClass byte_class) const { return transitions_[row + byte_class]; }
    bool reports(Row row) const { return (row & reporting_mask_) != 0; }

    template <typename OnMatch>
    void report(Row row, std::size_t end, OnMatch& on_match) const;

    // The state after reading the text up to `end`, found by reading only its
    // tail: a state never remembers more than the longest pattern holds.
    Row state_at(std::string_view text, std::size_t end) const;

    // Walks the first kStretches * stretch bytes as kStretches stretches side
    // by side; returns the state at the end of the last stretch.
    template <typename OnMatch, std::size_t... K>
    Row walk_stretches(std::string_view text, std::size_t stretch, OnMatch& on_match,
                       std::index_sequence<K...>) const;

    std::array<ByteClass, 256> byte_class_{};  // class 0: bytes that no pattern holds
    std::size_t class_count_ = 1;  // a power of two; the classes past the last used are empty
    unsigned class_shift_ = 0;     // log2 of class_count_
    unsigned char ignored_byte_;
    std::size_t longest_exact_ = 0;
    std::size_t longest_ignoring_ = 0;  // in bytes other than the ignored one
    std::vector<std::size_t> pattern_lengths_;
    std::vector<Row> transitions_;  // the root's row first
    Row first_reporting_row_ = 0;
    Row reporting_mask_ = 0;
    // Reporting state i (counted from the first reporting one) reports
    // outputs_[output_begin_[i] .. output_begin_[i + 1]).
    std::vector<std::uint32_t> output_begin_;
    std::vector<std::uint32_t> outputs_;
};

template <typename OnMatch>
void KeywordAutomaton::report(Row row, std::size_t end, OnMatch& on_match) const {
    const std::size_t slot = (row - first_reporting_row_) >> class_shift_;
    for (std::uint32_t i = output_begin_[slot]; i < output_begin_[slot + 1]; ++i) {
        on_match(static_cast<std::size_t>(outputs_[i]), end);
    }
}

template <typename OnMatch, std::size_t... K>
KeywordAutomaton::Row KeywordAutomaton::walk_stretches(std::string_view text, std::size_t stretch,
                                                       OnMatch& on_match,
                                                       std::index_sequence<K...>) const {
    const std::array<const char*, sizeof...(K)> starts{text.data() + K * stretch...};
    // Each stretch starts in the state that the text before it leads to.
    std::array<Row, sizeof...(K)> rows{state_at(text, K * stretch)...};
    for (std::size_t i = 0; i < stretch; ++i) {
        ((rows[K] = step(rows[K], class_of(starts[K][i]))), ...);
        if (reports((rows[K] | ...))) [[unlikely]] {
            const auto report_at = [&](Row row, std::size_t k) {
                if (reports(row)) {
                    report(row, k * stretch + i + 1, on_match);
                }
            };
            (report_at(rows[K], K), ...);
        }
    }
    return rows.back();
}

template <typename OnMatch>
void KeywordAutomaton::for_each_match(std::string_view text, OnMatch&& on_match) const {
    const std::size_t stretch = text.size() < kMinStretchedText ? 0 : text.size() / kStretches;
    Row row = 0;
    if (stretch > 0) {
        row = walk_stretches(text, stretch, on_match, std::make_index_sequence<kStretches>());
    }
    // The rest of the text continues the last stretch (or is all of a short text).
    for (std::size_t at = kStretches * stretch; at < text.size(); ++at) {
        row = step(row, class_of(text[at]));
        if (reports(row)) [[unlikely]] {
            report(row, at + 1, on_match);
        }
    }
}

}  // namespace tavrion::text

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Many regular expressions whose only special character is the dot (plain
// domain names, "shop.example", whose dots match any character), searched in
// a domain at once with the meaning ICU gives each of them on its own:
// unanchored, case-sensitive, the dot matching any code point but a line
// terminator.
//
// Each pattern is filed under one of its literal stretches, the one fewest
// other patterns share; a search looks up every stretch of the domain of
// each filed length in one hash table and checks the whole pattern around
// each hit. A pattern of dots alone needs only as many characters in a row.
namespace tavrion::scanner {

class DotPatternSet {
  public:
    // True for well-formed UTF-8 without a NUL, without a character that ICU
    // reads as an operator (but the dot), and not too long to file.
    static bool accepts(std::string_view pattern);

    struct Pattern {
        std::uint32_t id;
        const std::string* text;  // accepted; kept by the caller while the set lives
    };
    explicit DotPatternSet(const std::vector<Pattern>& patterns);

    // The pattern of the smallest id among those found in the domain.
    std::optional<Pattern> first_match(std::string_view domain) const;

    // Every pattern found in the domain, by id.
    std::vector<Pattern> all_matches(std::string_view domain) const;

  private:
    using CodePoints = std::u32string;
    struct Record {
        std::uint32_t hash;
        std::uint32_t id;
        const std::string* text;
        std::uint16_t offset;
    };

    void file(const std::vector<Pattern>& patterns);
    void store(std::vector<Record> records);
    std::size_t first_slot(std::uint32_t hash) const;
    std::size_t next_slot(std::size_t slot) const;
    // Calls `found(record)` for each filed record that matches the domain
    // somewhere; within a run of records of one hash, only for ids below the
    // bound its last call returned.
    template <typename OnMatch>
    void for_each_filed_match(const CodePoints& domain, OnMatch found) const;
    std::optional<Pattern> first_filed_match(const CodePoints& domain) const;
    std::optional<Pattern> first_dots_only_match(const CodePoints& domain) const;
    std::optional<std::size_t> run_of(std::uint32_t hash) const;

    // The filed patterns, sorted by the hash of their stretch.
    std::vector<std::uint32_t> hashes_;
    std::vector<const std::string*> texts_;
    std::vector<std::uint32_t> ids_;
    std::vector<std::uint16_t> stretch_offsets_;  // in code points
    // Open addressing: the first record of each hash's run, or kEmptySlot.
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint16_t> stretch_lengths_;  // the distinct ones
    // Patterns of dots alone, by id.
    std::vector<Pattern> dots_only_;
};

}  // namespace tavrion::scanner

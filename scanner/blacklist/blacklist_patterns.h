#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unicode/regex.h>
#include <vector>

#include "storage/json_document.h"

// The blacklist gate's patterns: regular expressions (ICU syntax) searched
// anywhere in the scanned domain, case-sensitive.
namespace tavrion::scanner {

// The patterns of a blacklist document, in document order: text entries and
// the text "pattern" of object entries. Other entries, empty patterns and a
// document that is not an array give nothing.
std::vector<std::string> blacklist_patterns(const storage::Json& blacklist);

// The same patterns as the document's own texts, which live as long as it.
std::vector<const std::string*> blacklist_pattern_texts(const storage::Json& blacklist);

enum class PatternSearch {
    found,
    not_found,
    invalid,   // the pattern does not compile
    too_slow,  // the search ran past its step limit (or its stack limit)
};

// One pattern, compiled once and searched in many domains from any thread.
class CompiledPattern {
  public:
    explicit CompiledPattern(std::string_view pattern);
    ~CompiledPattern();
    CompiledPattern(CompiledPattern&&) noexcept;
    CompiledPattern& operator=(CompiledPattern&&) noexcept;

    // False when the pattern does not compile: every search says invalid.
    bool valid() const { return compiled_ != nullptr; }

    // Searches the domain for the pattern. A pattern that could take forever
    // on some domain (catastrophic backtracking) is cut off after a fixed
    // amount of matching work, the same on every machine.
    PatternSearch search(std::string_view domain) const;

  private:
    std::unique_ptr<const icu::RegexPattern> compiled_;  // null when it does not compile
};

// The pattern compiled for this one search.
PatternSearch search_pattern(std::string_view pattern, std::string_view domain);

}  // namespace tavrion::scanner

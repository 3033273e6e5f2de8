#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/blacklist/blacklist_patterns.h"
#include "scanner/blacklist/dot_pattern_set.h"
#include "storage/json_document.h"

// The blacklist gate over one blacklist document, compiled once: its plain
// domain names (patterns whose only special character is the dot) in one
// DotPatternSet, the other patterns as compiled regular expressions. A search
// gives what trying every pattern in document order would: the first one
// found, and the patterns before it that could not be searched.
namespace tavrion::scanner {

struct SkippedPattern {
    std::string pattern;
    PatternSearch outcome;  // invalid or too_slow
};

struct BlacklistSearch {
    std::optional<std::string> match;     // the first pattern found in the domain
    std::vector<SkippedPattern> skipped;  // the patterns before it that could not be searched
};

class BlacklistMatcher {
  public:
    explicit BlacklistMatcher(const std::shared_ptr<const storage::Json>& blacklist);

    // From any thread.
    BlacklistSearch search(std::string_view domain) const;

  private:
    struct Sorted {
        std::vector<DotPatternSet::Pattern> plain;
        std::vector<DotPatternSet::Pattern> regexes;
    };
    static Sorted sort(const storage::Json& blacklist);
    BlacklistMatcher(std::shared_ptr<const storage::Json> blacklist, const Sorted& patterns);

    struct Regex {
        std::uint32_t position;  // among the document's patterns
        const std::string* text;
        CompiledPattern compiled;
    };

    std::shared_ptr<const storage::Json> document_;  // holds the patterns' texts
    std::vector<Regex> regexes_;                     // by position
    DotPatternSet plain_;
};

}  // namespace tavrion::scanner

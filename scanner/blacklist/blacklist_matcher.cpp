#include "scanner/blacklist/blacklist_matcher.h"

namespace tavrion::scanner {
BlacklistMatcher::Sorted BlacklistMatcher::sort(const storage::Json& blacklist) {
    Sorted patterns;
    std::uint32_t position = 0;
    for (const std::string* pattern : blacklist_pattern_texts(blacklist)) {
        (DotPatternSet::accepts(*pattern) ? patterns.plain : patterns.regexes)
            .push_back({position++, pattern});
    }
    return patterns;
}

BlacklistMatcher::BlacklistMatcher(const std::shared_ptr<const storage::Json>& blacklist)
    : BlacklistMatcher(blacklist, sort(*blacklist)) {}

BlacklistMatcher::BlacklistMatcher(std::shared_ptr<const storage::Json> blacklist,
                                   const Sorted& patterns)
    : document_(std::move(blacklist)), plain_(patterns.plain) {
    regexes_.reserve(patterns.regexes.size());
    for (const DotPatternSet::Pattern& regex : patterns.regexes) {
        regexes_.push_back({regex.id, regex.text, CompiledPattern(*regex.text)});
    }
}

BlacklistSearch BlacklistMatcher::search(std::string_view domain) const {
    const std::optional<DotPatternSet::Pattern> plain = plain_.first_match(domain);
    BlacklistSearch result;
    for (const Regex& regex : regexes_) {
        if (plain && regex.position > plain->id) {
            break;
        }
        const PatternSearch outcome = regex.compiled.search(domain);
        if (outcome == PatternSearch::found) {
            result.match = *regex.text;
            return result;
        }
        if (outcome != PatternSearch::not_found) {
            result.skipped.push_back({*regex.text, outcome});
        }
    }
    if (plain) {
        result.match = *plain->text;
    }
    return result;
}

}  // namespace tavrion::scanner

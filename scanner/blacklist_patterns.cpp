#include "scanner/blacklist_patterns.h"

#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tavrion::scanner {
namespace {

constexpr const char* kPatternMember = "pattern";

// In steps of ICU's match engine (each a fixed number of matching
// iterations), so the cut-off does not depend on the machine's load. A domain
// name against a sane pattern needs a tiny fraction of this.
constexpr std::int32_t kSearchStepLimit = 100;

std::string pattern_of(const storage::Json& entry) {
    if (entry.is_string()) {
        return entry.get<std::string>();
    }
    if (entry.is_object()) {
        const auto pattern = entry.find(kPatternMember);
        if (pattern != entry.end() && pattern->is_string()) {
            return pattern->get<std::string>();
        }
    }
    return {};
}

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

}  // namespace

std::vector<std::string> blacklist_patterns(const storage::Json& blacklist) {
    std::vector<std::string> patterns;
    if (!blacklist.is_array()) {
        return patterns;
    }
    for (const storage::Json& entry : blacklist) {
        std::string pattern = pattern_of(entry);
        if (!pattern.empty()) {
            patterns.push_back(std::move(pattern));
        }
    }
    return patterns;
}

PatternSearch search_pattern(std::string_view pattern, std::string_view domain) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicode(pattern), 0, where, status));
    if (U_FAILURE(status) || !compiled) {
        return PatternSearch::invalid;
    }
    const icu::UnicodeString subject = unicode(domain);
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) {
        return PatternSearch::invalid;
    }
    matcher->setTimeLimit(kSearchStepLimit, status);
    const bool found = matcher->find(status);
    if (U_FAILURE(status)) {
        return PatternSearch::too_slow;
    }
    return found ? PatternSearch::found : PatternSearch::not_found;
}

}  // namespace tavrion::scanner

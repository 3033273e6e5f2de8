#include "scanner/blacklist/blacklist_patterns.h"

#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "text/icu_regex.h"

namespace tavrion::scanner {
namespace {

constexpr const char* kPatternMember = "pattern";

// In steps of ICU's match engine (each a fixed number of matching
// iterations), so the cut-off does not depend on the machine's load. A domain
// name against a sane pattern needs a tiny fraction of this.
constexpr std::int32_t kSearchStepLimit = 100;

const std::string* pattern_of(const storage::Json& entry) {
    if (entry.is_string()) {
        return &entry.get_ref<const std::string&>();
    }
    if (entry.is_object()) {
        const auto pattern = entry.find(kPatternMember);
        if (pattern != entry.end() && pattern->is_string()) {
            return &pattern->get_ref<const std::string&>();
        }
    }
    return nullptr;
}

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

}  // namespace

std::vector<const std::string*> blacklist_pattern_texts(const storage::Json& blacklist) {
    std::vector<const std::string*> patterns;
    if (!blacklist.is_array()) {
        return patterns;
    }
    for (const storage::Json& entry : blacklist) {
        const std::string* pattern = pattern_of(entry);
        if (pattern != nullptr && !pattern->empty()) {
            patterns.push_back(pattern);
        }
    }
    return patterns;
}

std::vector<std::string> blacklist_patterns(const storage::Json& blacklist) {
    std::vector<std::string> patterns;
    for (const std::string* pattern : blacklist_pattern_texts(blacklist)) {
        patterns.push_back(*pattern);
    }
    return patterns;
}

CompiledPattern::CompiledPattern(std::string_view pattern)
    : compiled_(text::compile_regex(pattern).pattern) {}

CompiledPattern::~CompiledPattern() = default;
CompiledPattern::CompiledPattern(CompiledPattern&&) noexcept = default;
CompiledPattern& CompiledPattern::operator=(CompiledPattern&&) noexcept = default;

PatternSearch CompiledPattern::search(std::string_view domain) const {
    if (!compiled_) {
        return PatternSearch::invalid;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject = unicode(domain);
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(subject, status));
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

PatternSearch search_pattern(std::string_view pattern, std::string_view domain) {
    return CompiledPattern(pattern).search(domain);
}

}  // namespace tavrion::scanner

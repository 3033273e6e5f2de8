#include "text/icu_regex.h"

#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace tavrion::text {

RegexCompile compile_regex(std::string_view pattern) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(pattern.data(), static_cast<std::int32_t>(pattern.size())));
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    RegexCompile compiled;
    compiled.pattern.reset(icu::RegexPattern::compile(unicode, 0, where, status));
    if (U_FAILURE(status)) {
        compiled.pattern.reset();
        compiled.error = std::string(u_errorName(status));
        if (where.offset >= 0) {
            // ICU counts UTF-16 units from 0; a person counts characters from 1.
            compiled.error += " alla posizione " + std::to_string(where.offset + 1);
        }
    }
    return compiled;
}

}  // namespace tavrion::text

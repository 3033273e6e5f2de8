#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unicode/regex.h>

// Regular expressions in ICU's syntax, compiled one way for everything that
// reads them: the scanner's blacklist gate compiles its patterns here, and
// the blacklist manager checks a typed pattern here before storing it.
namespace tavrion::text {

struct RegexCompile {
    std::unique_ptr<const icu::RegexPattern> pattern;  // null when it does not compile
    // Why it does not compile: ICU's error name and the position in the
    // pattern, such as "U_REGEX_MISSING_CLOSE_BRACKET alla posizione 10".
    std::string error;
};

// Case-sensitive, no flags; the pattern is UTF-8.
RegexCompile compile_regex(std::string_view pattern);

}  // namespace tavrion::text

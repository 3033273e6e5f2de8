#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The one writer of JSON text in the suite. Both forms escape every character
// outside printable ASCII as \u escapes (lower-case hex, surrogate pairs above
// U+FFFF), keep member order, write "[]" and "{}" for empty containers and
// fractions in their shortest round-trip form.
namespace tavrion::text {

struct JsonTextStyle {
    int indent;                // blanks per nesting level
    std::string_view newline;  // line break between lines; none after the last
};

// Documents of the data folder: four blanks; the caller picks the line ending.
inline constexpr int kDocumentIndent = 4;
// The engine's console output: two blanks and "\n".
inline constexpr JsonTextStyle kConsoleStyle{2, "\n"};
// One value per line, for records streamed to a pipe: no line break at all.
inline constexpr JsonTextStyle kSingleLineStyle{0, ""};

std::string write_json_text(const nlohmann::ordered_json& value, const JsonTextStyle& style);

// Shortest decimal text that reads back to the same double, with at least one
// digit after the point when written without exponent ("0.0", "0.8", "1e+20").
std::string format_double(double value);

}  // namespace tavrion::text

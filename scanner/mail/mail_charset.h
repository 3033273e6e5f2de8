#pragma once

#include <string>
#include <string_view>

namespace tavrion::scanner::mail {

// The text of a body part in UTF-8, from the charset its part declares.
// An undeclared, unknown or wrong charset never stops the reading: bytes
// that are valid UTF-8 stay as they are, anything else is read as
// Windows-1252, the charset mislabelled mail most often is written in.
// Bytes the charset cannot map become U+FFFD.
std::string text_to_utf8(std::string bytes, std::string_view charset);

}  // namespace tavrion::scanner::mail

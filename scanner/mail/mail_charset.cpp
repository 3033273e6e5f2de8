/*
 * Decodes the bytes of a mail body part to UTF-8, using ICU for charsets other than UTF-8 and
 * ASCII. The declared charset is tried first, then the bytes as they stand if they are valid
 * UTF-8, and last a fixed fallback. Each ICU conversion opens its own pair of converters, which
 * are closed on every return.
 */
#include "scanner/mail/mail_charset.h"

#include <memory>
#include <optional>
#include <unicode/ucnv.h>

#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner::mail {
namespace {

constexpr const char* kFallbackCharset = "windows-1252";
constexpr char kIcuSubstitute = '\x1A';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

bool names_utf8(std::string_view charset) {
    const std::string name = text::to_lower_ascii(charset);
    // A missing charset counts as UTF-8, and ASCII does too because it is a subset of it.
    return name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" ||
           name == "ascii";
}

// Nothing when ICU does not know the charset.
std::optional<std::string> converted(std::string_view bytes, const std::string& charset) {
    UErrorCode status = U_ZERO_ERROR;
    const Converter source(ucnv_open(charset.c_str(), &status));
    if (U_FAILURE(status) || !source) {
        return std::nullopt;
    }
    const Converter target(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status) || !target) {
        return std::nullopt;
    }
    // UTF-8 needs at most three bytes for what one source byte gives.
    std::string text(bytes.size() * 3 + 4, '\0');
    // ICU advances this pointer past the last byte written, which gives the real length for the
    // resize below; ten source bytes reserve 34.
    char* out = text.data();
    const char* in = bytes.data();
    ucnv_convertEx(target.get(), source.get(), &out, text.data() + text.size(), &in,
                   bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    // Some of ICU's converters substitute the control character SUB for a
    // byte they cannot map; the reader shows U+FFFD for every such byte.
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        shown += c == kIcuSubstitute ? std::string_view(kReplacement) : std::string_view(&c, 1);
    }
    return shown;
}

}  // namespace

std::string text_to_utf8(std::string bytes, std::string_view charset) {
    const bool valid = text::is_valid_utf8(bytes);
    if (valid && names_utf8(charset)) {
        return bytes;
    }
    // This comes before the plain validity check because text in a seven-bit charset such as
    // ISO-2022-JP is also valid UTF-8, yet returning it unchanged would show escape sequences
    // instead of characters.
    if (!names_utf8(charset)) {
        if (std::optional<std::string> text = converted(bytes, std::string(charset))) {
            return text::decode_utf8_lossy(*text);
        }
    }
    if (valid) {
        return bytes;
    }
    return converted(bytes, kFallbackCharset).value_or(text::decode_utf8_lossy(bytes));
}

}  // namespace tavrion::scanner::mail

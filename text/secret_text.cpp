#include "text/secret_text.h"

#include <openssl/crypto.h>
#include <optional>

namespace tavrion::text {
namespace {

constexpr std::string_view kSecretMask = "***";

std::optional<int> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// The byte that "%XY" at `at` stands for, in either letter case.
std::optional<char> percent_decoded_at(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size() || text[at] != '%') {
        return std::nullopt;
    }
    const auto high = hex_value(text[at + 1]);
    const auto low = hex_value(text[at + 2]);
    if (!high || !low) {
        return std::nullopt;
    }
    return static_cast<char>(*high << 4 | *low);
}

// The length of the text at `at` that spells `secret`, each of its bytes as
// it is, percent-encoded, or a blank as "+"; nothing when it does not.
std::optional<std::size_t> spelled_length(std::string_view text, std::size_t at,
                                          std::string_view secret) {
    if (secret.empty()) {
        return 0;
    }
    if (at >= text.size()) {
        return std::nullopt;
    }
    const char wanted = secret.front();
    const std::string_view rest = secret.substr(1);
    // A "%" or a "+" of the text may stand for itself or for another byte:
    // both readings are tried, the longer first, so that nothing of an
    // encoded key is left beside the mask.
    if (percent_decoded_at(text, at) == wanted) {
        if (const auto length = spelled_length(text, at + 3, rest)) {
            return 3 + *length;
        }
    }
    if (text[at] == wanted || (wanted == ' ' && text[at] == '+')) {
        if (const auto length = spelled_length(text, at + 1, rest)) {
            return 1 + *length;
        }
    }
    return std::nullopt;
}

}  // namespace

void wipe(std::string& text) {
    // The whole buffer, so that a short key kept inside the string object
    // goes as well as a long one on the heap.
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

std::string without_secret(std::string_view text, std::string_view secret) {
    if (secret.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (const auto length = spelled_length(text, at, secret)) {
            out += kSecretMask;
            at += *length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

bool quotes_secret(std::string_view text, std::string_view secret) {
    if (secret.empty()) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (spelled_length(text, at, secret)) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrion::text

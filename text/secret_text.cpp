#include "text/secret_text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <optional>
#include <utility>
#include <vector>

#include "text/ascii_text.h"

namespace tavrion::text {
namespace {

constexpr std::string_view kSecretMask = "***";

// HTML character references: the named ones for ASCII that pages and
// messages write, and the longest reference read ("&#x000000FF;").
constexpr std::array<std::pair<std::string_view, char>, 5> kNamedReferences{{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
}};
constexpr std::size_t kLongestReference = 12;
constexpr unsigned kLargestByte = 0xFF;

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

struct Spelled {
    char byte;
    std::size_t length;
};

// The byte that an HTML character reference at `at` stands for: "&#65;",
// "&#x41;" (either letter case, leading zeros allowed) or one of the named
// references a server's page or message writes for ASCII ("&amp;").
std::optional<Spelled> entity_decoded_at(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '&') {
        return std::nullopt;
    }
    const std::size_t semicolon = text.substr(at, kLongestReference).find(';');
    if (semicolon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t end = at + semicolon;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    const std::size_t length = end - at + 1;
    for (const auto& [entity, byte] : kNamedReferences) {
        if (name == entity) {
            return Spelled{byte, length};
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return std::nullopt;
    }
    const bool hexadecimal = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
    if (digits.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : digits) {
        const std::optional<int> digit = hex_value(c);
        if (!digit || (!hexadecimal && *digit > 9)) {
            return std::nullopt;
        }
        value = value * (hexadecimal ? 16U : 10U) + static_cast<unsigned>(*digit);
        if (value > kLargestByte) {
            return std::nullopt;
        }
    }
    return Spelled{static_cast<char>(value), length};
}

bool same_letter(char a, char b) {
    return lower_ascii(a) == lower_ascii(b);
}

// The length of the text at `at` that spells `secret`, each of its bytes as
// it is in either letter case, percent-encoded, as an HTML character
// reference, or a blank as "+"; nothing when it does not.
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
    // A "%", a "&" or a "+" of the text may stand for itself or for another
    // byte: every reading is tried, the longer first, so that nothing of an
    // encoded key is left beside the mask.
    if (const auto percent = percent_decoded_at(text, at);
        percent && same_letter(*percent, wanted)) {
        if (const auto length = spelled_length(text, at + 3, rest)) {
            return 3 + *length;
        }
    }
    if (const auto entity = entity_decoded_at(text, at);
        entity && same_letter(entity->byte, wanted)) {
        if (const auto length = spelled_length(text, at + entity->length, rest)) {
            return entity->length + *length;
        }
    }
    if (same_letter(text[at], wanted) || (wanted == ' ' && text[at] == '+')) {
        if (const auto length = spelled_length(text, at + 1, rest)) {
            return 1 + *length;
        }
    }
    return std::nullopt;
}

// The secret and its base64 forms (standard and URL-safe alphabet, with and
// without padding), longest first: a server may quote an Authorization value
// or a token it decoded the other way round.
std::vector<std::string> spellings_of(std::string_view secret) {
    std::string encoded(4 * ((secret.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(secret.data()),
                                       static_cast<int>(secret.size()));
    encoded.resize(static_cast<std::size_t>(std::max(length, 0)));
    std::string url_safe = encoded;
    std::ranges::replace(url_safe, '+', '-');
    std::ranges::replace(url_safe, '/', '_');
    std::vector<std::string> spellings{encoded, url_safe};
    for (std::string padded : {encoded, url_safe}) {
        while (!padded.empty() && padded.back() == '=') {
            padded.pop_back();
        }
        spellings.push_back(std::move(padded));
    }
    spellings.emplace_back(secret);
    std::ranges::stable_sort(spellings, std::greater<>{}, &std::string::size);
    return spellings;
}

// The longest spelling of the secret at `at`.
std::optional<std::size_t> quoted_length(std::string_view text, std::size_t at,
                                         const std::vector<std::string>& spellings) {
    std::optional<std::size_t> longest;
    for (const std::string& spelling : spellings) {
        const auto length = spelled_length(text, at, spelling);
        if (length && (!longest || *length > *longest)) {
            longest = length;
        }
    }
    return longest;
}

}  // namespace

void wipe(std::string& text) {
    // The whole buffer, so that a short key kept inside the string object
    // goes as well as a long one on the heap.
    text.resize(text.capacity());
    wipe_bytes(text.data(), text.size());
    text.clear();
}

void append_wiping(std::string& text, std::string_view more) {
    if (text.size() + more.size() <= text.capacity()) {
        text += more;
        return;
    }
    std::string grown;
    grown.reserve(std::max(2 * text.capacity(), text.size() + more.size()));
    grown += text;
    grown += more;
    wipe(text);
    text.swap(grown);
}

void wipe_bytes(void* data, std::size_t size) {
    OPENSSL_cleanse(data, size);
}

std::string without_secret(std::string_view text, std::string_view secret) {
    if (secret.empty()) {
        return std::string(text);
    }
    const std::vector<std::string> spellings = spellings_of(secret);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (const auto length = quoted_length(text, at, spellings)) {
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
    const std::vector<std::string> spellings = spellings_of(secret);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (quoted_length(text, at, spellings)) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrion::text

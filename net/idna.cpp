#include "net/idna.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <idn-free.h>
#include <idna.h>
#include <punycode.h>
#include <stringprep.h>
#include <vector>

#include "text/unicode_text.h"

namespace tavrion::net {
namespace {

// "." and the three full stops that RFC 3490 counts as label separators:
// ideographic (U+3002), full-width (U+FF0E) and half-width ideographic (U+FF61).
constexpr std::array<std::string_view, 4> label_separators = {".", "\xE3\x80\x82", "\xEF\xBC\x8E",
                                                              "\xEF\xBD\xA1"};
constexpr std::size_t max_label_length = 63;

struct Separator {
    std::size_t position = std::string_view::npos;
    std::size_t length = 0;
};

Separator next_separator(std::string_view host, std::size_t from) {
    Separator first;
    for (const std::string_view separator : label_separators) {
        const auto position = host.find(separator, from);
        if (position < first.position) {
            first = {position, separator.size()};
        }
    }
    return first;
}

std::vector<std::string_view> split_labels(std::string_view host) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    while (true) {
        const Separator separator = next_separator(host, start);
        if (separator.position == std::string_view::npos) {
            labels.push_back(host.substr(start));
            return labels;
        }
        labels.push_back(host.substr(start, separator.position - start));
        start = separator.position + separator.length;
    }
}

bool is_ascii(std::string_view label) {
    return std::all_of(label.begin(), label.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ToASCII of one label: ASCII labels as they are, letter case included;
// others through nameprep and Punycode.
std::optional<std::string> label_to_ascii(std::string_view label) {
    if (is_ascii(label)) {
        return std::string(label);
    }
    // libidn reads the label only up to a NUL and would convert what stands
    // before it.
    if (!text::is_valid_utf8(label) || label.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    char* converted = nullptr;
    const std::string input(label);
    const int outcome = idna_to_ascii_8z(input.c_str(), &converted, 0);
    if (outcome != IDNA_SUCCESS) {
        return std::nullopt;
    }
    std::string ascii(converted);
    idn_free(converted);
    return ascii;
}

// Punycode alone, without the IDNA 2003 round trip: that would refuse every
// character Unicode 3.2 did not have yet, and those are exactly the ones a
// reader must see (U+04CF in "аррӏе").
std::string label_to_unicode(std::string_view label) {
    constexpr std::size_t kMaxCodePoints = 64;
    if (label.size() <= 4 || !(label.starts_with("xn--") || label.starts_with("XN--"))) {
        return std::string(label);
    }
    const std::string_view encoded = label.substr(4);
    std::array<punycode_uint, kMaxCodePoints> code_points{};
    std::size_t length = code_points.size();
    if (punycode_decode(encoded.size(), encoded.data(), &length, code_points.data(), nullptr) !=
        PUNYCODE_SUCCESS) {
        return std::string(label);
    }
    char* utf8 =
        stringprep_ucs4_to_utf8(code_points.data(), static_cast<ssize_t>(length), nullptr, nullptr);
    if (utf8 == nullptr) {
        return std::string(label);
    }
    std::string unicode(utf8);
    idn_free(utf8);
    return unicode;
}

}  // namespace

std::string idna_to_unicode(std::string_view ascii_host) {
    std::string unicode;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = ascii_host.find('.', start);
        unicode += label_to_unicode(ascii_host.substr(start, dot - start));
        if (dot == std::string_view::npos) {
            return unicode;
        }
        unicode += '.';
        start = dot + 1;
    }
}

std::optional<std::string> idna_to_ascii(std::string_view host) {
    if (host.empty()) {
        return std::string();
    }
    const std::vector<std::string_view> labels = split_labels(host);
    std::string ascii;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool trailing_dot = i + 1 == labels.size() && labels[i].empty();
        if (i > 0) {
            ascii += '.';
        }
        if (trailing_dot) {
            break;
        }
        const std::optional<std::string> label = label_to_ascii(labels[i]);
        if (!label || label->empty() || label->size() > max_label_length) {
            return std::nullopt;
        }
        ascii += *label;
    }
    return ascii;
}

}  // namespace tavrion::net

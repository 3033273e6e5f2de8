#include "net/idna.h"

#include <algorithm>
#include <array>
#include <idn2.h>
#include <vector>

#include "text/unicode_text.h"

namespace tavrion::net {
namespace {

// "." and the three full stops that UTS #46 maps to it: ideographic (U+3002),
// full-width (U+FF0E) and half-width ideographic (U+FF61).
constexpr std::array<std::string_view, 4> label_separators = {".", "\xE3\x80\x82", "\xEF\xBC\x8E",
                                                              "\xEF\xBD\xA1"};
constexpr std::size_t max_label_length = 63;

struct Separator {
    std::size_t position = std::string_view::npos;
    std::size_t length = 0;
};

// Finds the earliest separator of any kind at or after `from`. A kind that is absent gives npos,
// which is never below `first.position`, so npos comes back only when none is left.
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
        // Separators differ in byte length: in "a。b" the stop sits at 1 and takes 3 bytes, so the
        // next label starts at 4.
        start = separator.position + separator.length;
    }
}

bool is_ascii(std::string_view label) {
    return std::all_of(label.begin(), label.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ToASCII of one label: ASCII labels as they are, letter case included;
// others through the UTS #46 mapping, the IDNA 2008 rules and Punycode.
// Non-transitional, so that ß, ς and the joiners are kept as browsers keep
// them instead of being mapped to "ss", "σ" or nothing.
std::optional<std::string> label_to_ascii(std::string_view label) {
    if (is_ascii(label)) {
        return std::string(label);
    }
    // libidn2 reads the label only up to a NUL and would convert what stands
    // before it.
    if (!text::is_valid_utf8(label) || label.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    char* converted = nullptr;
    const std::string input(label);
    const int outcome = idn2_to_ascii_8z(input.c_str(), &converted, IDN2_NONTRANSITIONAL);
    if (outcome != IDN2_OK) {
        return std::nullopt;
    }
    std::string ascii(converted);
    idn2_free(converted);
    return ascii;
}

// Punycode decoded, with none of the checks of a conversion for look-up:
// those would refuse characters a reader must see all the more (U+04CF in
// "аррӏе").
std::string label_to_unicode(std::string_view label) {
    if (label.size() <= 4 || !(label.starts_with("xn--") || label.starts_with("XN--"))) {
        return std::string(label);
    }
    const std::string input(label);
    char* unicode = nullptr;
    if (idn2_to_unicode_8z8z(input.c_str(), &unicode, 0) != IDN2_OK) {
        return std::string(label);
    }
    std::string decoded(unicode);
    idn2_free(unicode);
    return decoded;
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
        // Only an empty last label is accepted: "a.b." splits into "a", "b", "" and keeps its
        // final dot, while "a..b" and "." fail on an empty label before the end.
        const bool trailing_dot = i + 1 == labels.size() && labels[i].empty();
        if (i > 0) {
            ascii += '.';
        }
        if (trailing_dot) {
            break;
        }
        const std::optional<std::string> label = label_to_ascii(labels[i]);
        // The limit applies to the converted label, since Punycode changes its length.
        if (!label || label->empty() || label->size() > max_label_length) {
            return std::nullopt;
        }
        ascii += *label;
    }
    return ascii;
}

}  // namespace tavrion::net

#include "net/url_parts.h"

#include <algorithm>
#include <charconv>

#include "net/idna.h"
#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::net {
namespace {

// The characters URLs carry as they are; every other byte is percent-encoded.
constexpr std::string_view unreserved_characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

constexpr std::string_view network_location_ends = "/?#";
constexpr std::string_view scheme_separator = "://";
constexpr unsigned largest_port = 65535;
constexpr int ipv6_groups = 8;
constexpr std::size_t ipv6_group_digits = 4;

using text::is_ascii_digit;
using text::is_ascii_letter;

bool is_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_scheme(std::string_view text) {
    return !text.empty() && is_ascii_letter(text.front()) &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
           });
}

// Cuts `text` at the first `separator`: the part before it stays in `text`,
// the part after it is returned; nothing when the separator is absent.
std::optional<std::string_view> take_from(std::string_view& text, char separator) {
    const auto position = text.find(separator);
    if (position == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view after = text.substr(position + 1);
    text = text.substr(0, position);
    return after;
}

// The path without the ";" parameters of its last segment.
std::string_view without_parameters(std::string_view path) {
    const auto last_slash = path.rfind('/');
    const auto from = last_slash == std::string_view::npos ? 0 : last_slash;
    const auto semicolon = path.find(';', from);
    return semicolon == std::string_view::npos ? path : path.substr(0, semicolon);
}

// The generic split, without any check of the network location.
GenericUrlParts split(std::string_view url) {
    GenericUrlParts parts;
    const auto colon = url.find(':');
    if (colon != std::string_view::npos && is_scheme(url.substr(0, colon))) {
        parts.scheme = text::to_lower_ascii(url.substr(0, colon));
        url.remove_prefix(colon + 1);
    }
    if (url.starts_with("//")) {
        url.remove_prefix(2);
        const auto end = std::min(url.find_first_of(network_location_ends), url.size());
        parts.network_location = url.substr(0, end);
        url.remove_prefix(end);
    }
    parts.fragment = take_from(url, '#').value_or("");
    parts.query = take_from(url, '?').value_or("");
    parts.path = without_parameters(url);
    return parts;
}

// One to four hexadecimal digits.
bool is_ipv6_group(std::string_view group) {
    return !group.empty() && group.size() <= ipv6_group_digits &&
           std::all_of(group.begin(), group.end(), is_hex_digit);
}

bool is_dotted_ipv4(std::string_view text) {
    int octets = 0;
    while (true) {
        const auto dot = std::min(text.find('.'), text.size());
        const std::string_view octet = text.substr(0, dot);
        if (octet.empty() || octet.size() > 3 ||
            !std::all_of(octet.begin(), octet.end(), is_ascii_digit) ||
            std::stoi(std::string(octet)) > 255 || (octet.size() > 1 && octet.front() == '0')) {
            return false;
        }
        ++octets;
        if (dot == text.size()) {
            return octets == 4;
        }
        text.remove_prefix(dot + 1);
    }
}

// Counts the groups of one side of "::"; nothing when one is malformed. The
// last group of the address may be a dotted IPv4 address, worth two.
std::optional<int> count_groups(std::string_view side, bool may_end_in_ipv4) {
    if (side.empty()) {
        return 0;
    }
    int groups = 0;
    while (true) {
        const auto colon = std::min(side.find(':'), side.size());
        const std::string_view group = side.substr(0, colon);
        const bool last = colon == side.size();
        if (last && may_end_in_ipv4 && group.find('.') != std::string_view::npos) {
            return is_dotted_ipv4(group) ? std::optional(groups + 2) : std::nullopt;
        }
        if (!is_ipv6_group(group)) {
            return std::nullopt;
        }
        ++groups;
        if (last) {
            return groups;
        }
        side.remove_prefix(colon + 1);
    }
}

// An IPv6 address (RFC 4291 text form), with an optional zone after "%".
bool is_ipv6_address(std::string_view text) {
    if (const auto percent = text.find('%'); percent != std::string_view::npos) {
        const std::string_view zone = text.substr(percent + 1);
        if (zone.empty() || zone.find('%') != std::string_view::npos) {
            return false;
        }
        text = text.substr(0, percent);
    }
    const auto gap = text.find("::");
    if (gap == std::string_view::npos) {
        return count_groups(text, true) == ipv6_groups;
    }
    const std::string_view before = text.substr(0, gap);
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) {
        return false;
    }
    const auto head = count_groups(before, false);
    const auto tail = count_groups(after, true);
    // "::" stands for at least one group of zeros.
    return head && tail && *head + *tail < ipv6_groups;
}

// A future address form of RFC 3986: "v", hexadecimal digits, "." and more.
bool is_ipv_future(std::string_view text) {
    if (text.size() < 4 || (text.front() != 'v' && text.front() != 'V')) {
        return false;
    }
    const auto dot = text.find('.');
    return dot != std::string_view::npos && dot > 1 && dot + 1 < text.size() &&
           std::all_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(dot),
                       is_hex_digit);
}

// The brackets of a network location must pair up, and the first bracketed
// text must be an IPv6 (or future) address.
bool has_valid_brackets(std::string_view network_location) {
    const bool opens = network_location.find('[') != std::string_view::npos;
    const bool closes = network_location.find(']') != std::string_view::npos;
    if (opens != closes) {
        return false;
    }
    if (!opens) {
        return true;
    }
    std::string_view host = network_location.substr(network_location.find('[') + 1);
    host = host.substr(0, std::min(host.find(']'), host.size()));
    return is_ipv_future(host) || is_ipv6_address(host);
}

// The five parts of a URI reference as written, each marked absent or present
// (an empty query differs from none).
struct Reference {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

Reference split_reference(std::string_view text) {
    Reference reference;
    const auto colon = text.find(':');
    if (colon != std::string_view::npos && is_scheme(text.substr(0, colon))) {
        reference.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    reference.fragment = take_from(text, '#');
    reference.query = take_from(text, '?');
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const auto end = std::min(text.find('/'), text.size());
        reference.authority = text.substr(0, end);
        text.remove_prefix(end);
    }
    reference.path = text;
    return reference;
}

// RFC 3986, section 5.2.4.
std::string remove_dot_segments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const auto end = std::min(input.find('/', 1), input.size());
            output += input.substr(0, end);
            input.remove_prefix(end);
        }
    }
    return output;
}

// RFC 3986, section 5.2.3.
std::string merge_paths(const Reference& base, std::string_view path) {
    if (base.authority && base.path.empty()) {
        return "/" + std::string(path);
    }
    const auto last_slash = base.path.rfind('/');
    if (last_slash == std::string_view::npos) {
        return std::string(path);
    }
    return std::string(base.path.substr(0, last_slash + 1)) + std::string(path);
}

std::string compose(std::string_view scheme, std::optional<std::string_view> authority,
                    std::string_view path, std::optional<std::string_view> query,
                    std::optional<std::string_view> fragment) {
    std::string uri(scheme);
    if (!uri.empty()) {
        uri += ':';
    }
    if (authority) {
        uri += "//";
        uri += *authority;
    }
    uri += path;
    if (query) {
        uri += '?';
        uri += *query;
    }
    if (fragment) {
        uri += '#';
        uri += *fragment;
    }
    return uri;
}

}  // namespace

LocationAndPath split_location_and_path(std::string_view url) {
    GenericUrlParts parts = split(url);
    return {parts.network_location.empty() ? parts.path : parts.network_location, parts.path};
}

std::optional<GenericUrlParts> split_generic_url(std::string_view url) {
    GenericUrlParts parts = split(url);
    if (!has_valid_brackets(parts.network_location)) {
        return std::nullopt;
    }
    return parts;
}

std::string network_location(std::string_view url) {
    return split(url).network_location;
}

std::optional<std::string> leading_scheme(std::string_view url) {
    const auto separator = url.find(scheme_separator);
    if (separator == std::string_view::npos || !is_scheme(url.substr(0, separator))) {
        return std::nullopt;
    }
    return text::to_lower_ascii(url.substr(0, separator));
}

bool has_scheme(std::string_view url, std::string_view scheme) {
    return leading_scheme(url) == scheme;
}

Authority split_authority(std::string_view network_location) {
    Authority authority;
    if (const auto at = network_location.rfind('@'); at != std::string_view::npos) {
        authority.user_information = network_location.substr(0, at);
        network_location.remove_prefix(at + 1);
    }
    // The colons of a bracketed IPv6 host are no port separator.
    const auto host_end = network_location.starts_with('[')
                              ? std::min(network_location.find(']'), network_location.size())
                              : 0;
    const auto colon = network_location.rfind(':');
    if (colon != std::string_view::npos && colon >= host_end) {
        const std::string_view port = network_location.substr(colon + 1);
        if (std::all_of(port.begin(), port.end(), is_ascii_digit)) {
            authority.port = port;
            network_location = network_location.substr(0, colon);
        }
    }
    authority.host = network_location;
    return authority;
}

std::optional<unsigned short> port_number(std::string_view port) {
    if (port.empty() || !std::all_of(port.begin(), port.end(), is_ascii_digit)) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char digit : port) {
        value = value * 10 + static_cast<unsigned>(digit - '0');
        if (value > largest_port) {
            return std::nullopt;
        }
    }
    return static_cast<unsigned short>(value);
}

std::optional<std::string> percent_decoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !is_hex_digit(text[i + 1]) || !is_hex_digit(text[i + 2])) {
            return std::nullopt;
        }
        unsigned byte = 0;
        std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
        decoded += static_cast<char>(byte);
        i += 2;
    }
    return decoded;
}

std::optional<std::string> converted_ascii_host(std::string_view network_location) {
    const Authority parts = split_authority(network_location);
    const std::optional<std::string> host = idna_to_ascii(parts.host);
    if (!host) {
        return std::nullopt;
    }
    const auto host_begin = static_cast<std::size_t>(parts.host.data() - network_location.data());
    std::string converted = std::string(network_location.substr(0, host_begin)) + *host +
                            std::string(network_location.substr(host_begin + parts.host.size()));
    // The mapping step could turn a full-width form into ":" or "@"; a
    // conversion that moves the bounds of user part, host or port is none.
    const Authority again = split_authority(converted);
    if (again.user_information != parts.user_information || again.host != *host ||
        again.port != parts.port) {
        return std::nullopt;
    }
    return converted;
}

std::string with_ascii_host(std::string_view network_location) {
    return converted_ascii_host(network_location).value_or(std::string(network_location));
}

std::string with_ascii_host_url(std::string_view url) {
    const std::optional<std::string> scheme = leading_scheme(url);
    if (!scheme) {
        return std::string(url);
    }
    const std::size_t begin = scheme->size() + scheme_separator.size();
    const std::size_t end = std::min(url.find_first_of(network_location_ends, begin), url.size());
    return std::string(url.substr(0, begin)) + with_ascii_host(url.substr(begin, end - begin)) +
           std::string(url.substr(end));
}

std::string host_name(std::string_view network_location) {
    std::string_view host = split_authority(network_location).host;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string name = percent_decoded(host).value_or(std::string(host));
    if (!text::is_valid_utf8(name) || name.find('\0') != std::string::npos) {
        name = host;
    }
    return idna_to_ascii(name).value_or(name);
}

std::string resolve_reference(std::string_view base_url, std::string_view reference_text) {
    const Reference base = split_reference(base_url);
    const Reference reference = split_reference(reference_text);
    const std::string_view scheme = reference.scheme.value_or(base.scheme.value_or(""));
    if (reference.scheme || reference.authority) {
        return compose(scheme, reference.authority, remove_dot_segments(reference.path),
                       reference.query, reference.fragment);
    }
    if (reference.path.empty()) {
        return compose(scheme, base.authority, base.path,
                       reference.query ? reference.query : base.query, reference.fragment);
    }
    const std::string path = reference.path.starts_with('/')
                                 ? remove_dot_segments(reference.path)
                                 : remove_dot_segments(merge_paths(base, reference.path));
    return compose(scheme, base.authority, path, reference.query, reference.fragment);
}

std::string percent_encoded(std::string_view text) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (unreserved_characters.find(c) != std::string_view::npos) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace tavrion::net

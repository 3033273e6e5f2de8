#pragma once

#include <optional>
#include <string>
#include <string_view>

// Splitting URLs by the generic syntax (RFC 3986).
namespace tavrion::net {

// The network location as written (user information and port included,
// letter case unchanged), or the path when there is none; and the path
// without query, fragment and the ";" parameters of its last segment. Never
// fails, not even on an unbalanced bracket.
struct LocationAndPath {
    std::string location;
    std::string path;
};
LocationAndPath split_location_and_path(std::string_view url);

// The five parts of the generic syntax. Fails on a network location with an
// unbalanced or invalid bracketed IPv6 host.
struct GenericUrlParts {
    std::string scheme;  // lower case; empty when there is none
    std::string network_location;
    std::string path;  // without the ";" parameters of its last segment
    std::string query;
    std::string fragment;
};
std::optional<GenericUrlParts> split_generic_url(std::string_view url);

// The network location of a URL as written: after "//" up to the next "/",
// "?" or "#"; empty when there is no "//" after the scheme.
std::string network_location(std::string_view url);

// The scheme of an address that begins with one followed by "://" (a letter,
// then letters, digits, "+", "-" or "."), in lower case. Nothing otherwise:
// "example.org/login?next=https://x" names no scheme, and neither does
// "localhost:8080".
std::optional<std::string> leading_scheme(std::string_view url);

// True when the address begins with `scheme` (given in lower case) and "://",
// the scheme in any letter case.
bool has_scheme(std::string_view url, std::string_view scheme);

// A network location taken apart: the user information before the last "@",
// the host (the brackets of an IP literal included) and the decimal port after
// the host's ":", each as written. Text after a ":" that is not all digits
// stays in the host.
struct Authority {
    std::string_view user_information;
    std::string_view host;
    std::string_view port;  // empty when none is written, or only the ":"
};
Authority split_authority(std::string_view network_location);

// The value of a written port, leading zeros allowed ("0443" is 443);
// nothing for an empty text, a non-digit or a value past 65535.
std::optional<unsigned short> port_number(std::string_view port);

// The network location with its host converted to ASCII by IDNA, user
// information and port as written; nothing when the host does not convert.
// Only the host is converted, so that a port or a user part never merges into
// an ACE label.
std::optional<std::string> converted_ascii_host(std::string_view network_location);

// converted_ascii_host, or the network location unchanged when its host does
// not convert.
std::string with_ascii_host(std::string_view network_location);

// The URL with the host of its network location converted as
// with_ascii_host does; unchanged when it names no scheme and "//".
std::string with_ascii_host_url(std::string_view url);

// The host name inside a network location, for look-ups and connections:
// without user information, port and the brackets of an IP literal,
// percent-encoding decoded (as the HTTP client decodes it), converted to
// ASCII by IDNA. Where decoding or conversion fails, the text as it was.
std::string host_name(std::string_view network_location);

// The text with every "%" and two hexadecimal digits replaced by that byte;
// nothing when a "%" is not followed by two of them.
std::optional<std::string> percent_decoded(std::string_view text);

// `text` percent-encoded: every byte outside the unreserved characters of
// URLs (letters, digits, "-._~") as "%" and two upper-case hexadecimal digits.
std::string percent_encoded(std::string_view text);

// The target of `reference` (such as a Location header) read against the URL
// `base` it came with, by the reference resolution of RFC 3986 (section 5.2):
// the parts it takes from either stay exactly as written there, so that a
// host keeps its letters, percent-encoding and numeric form, and a port its
// digits. Dot segments are removed from the path.
std::string resolve_reference(std::string_view base, std::string_view reference);

}  // namespace tavrion::net

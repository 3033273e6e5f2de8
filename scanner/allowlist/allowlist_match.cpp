/*
 * Brings allowlist entries and scanned addresses to one comparable form, so that later matching is
 * plain equality of text or bytes for every kind but patterns. compared_match picks the rule by
 * kind and answers with a MatchForm: either the text or the reason there is none. match_to_add
 * runs that same check first and only then narrows a domain. Hosts pass through typed_host, URLs
 * through normal_url, and networks through parse_network, which relies on masked_address. No
 * function keeps state between calls.
 */
#include "scanner/allowlist/allowlist_match.h"

#include <charconv>
#include <utility>

#include "net/registrable_domain.h"
#include "net/url_parts.h"
#include "scanner/blacklist/blacklist_patterns.h"
#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

constexpr std::string_view kSchemeSeparator = "://";
// Whichever of these comes first ends the host part: "example.com?q=1" has no slash before its
// query.
constexpr std::string_view kLocationEnds = "/?#";

struct DefaultPort {
    std::string_view scheme;
    unsigned short port;
};
constexpr DefaultPort kDefaultPorts[] = {{"http", 80}, {"https", 443}};

// The problem texts carry no closing full stop, because skipped_entry_warning adds one and
// allowlist_row shows them bare as a note.
constexpr const char* kNotAHost = "non è un nome di host valido";
constexpr const char* kNotRegistrable =
    "non è un dominio registrabile (è un suffisso pubblico, come co.uk, o un indirizzo IP)";
constexpr const char* kNotAUrl = "non è un URL completo (manca lo schema, es. https://)";
constexpr const char* kNotAPattern = "non è un'espressione regolare valida";
constexpr const char* kNotANetwork = "non è una rete valida (es. 10.0.0.0/8 o fd00::/8)";

// A scheme that is not in the table has no default port, so normal_url keeps whatever port such a
// URL names.
bool is_default_port(std::string_view scheme, std::string_view port) {
    const std::optional<unsigned short> number = net::port_number(port);
    for (const DefaultPort& known : kDefaultPorts) {
        if (known.scheme == scheme) {
            return number == known.port;
        }
    }
    return false;
}

MatchForm valid(std::string text) {
    return {std::move(text), {}};
}

MatchForm invalid(const char* problem) {
    return {std::nullopt, problem};
}

// Refuses what typed_host can leave behind when the text was never a host, such as the space
// inside "my site".
bool is_host_name(std::string_view host) {
    return !host.empty() && host.find_first_of(" /\\@") == std::string_view::npos;
}

MatchForm host_form(std::string_view text) {
    std::string host = typed_host(text);
    if (!is_host_name(host)) {
        return invalid(kNotAHost);
    }
    return valid(std::move(host));
}

// An address keeps its own form, so that "10.0.0.1/8" reads as the range it
// lies in.
MatchForm network_form(std::string_view text) {
    const std::string_view trimmed = text::trim_white_space(text);
    if (!parse_network(trimmed)) {
        return invalid(kNotANetwork);
    }
    return valid(std::string(trimmed));
}

int address_bits(const net::IpAddress& address) {
    return address.family == net::IpAddress::Family::ipv4 ? 32 : 128;
}

}  // namespace

net::IpAddress masked_address(net::IpAddress address, int prefix_length) {
    for (int bit = prefix_length; bit < address_bits(address); ++bit) {
        address.bytes[static_cast<std::size_t>(bit / 8)] &=
            static_cast<std::uint8_t>(~(0x80u >> (bit % 8)));
    }
    return address;
}

std::string typed_host(std::string_view typed) {
    std::string_view location = text::trim_white_space(typed);
    if (const auto scheme = net::leading_scheme(location)) {
        location.remove_prefix(scheme->size() + kSchemeSeparator.size());
    }
    // The path and query go before the host is taken, so that an '@' or ':' inside them cannot
    // pass for a user part or a port.
    location = location.substr(0, location.find_first_of(kLocationEnds));
    std::string host = text::to_lower_ascii(net::host_name(location));
    // "example.com." and "example.com" name the same host; with the dot left on they would be two
    // different keys.
    if (host.ends_with('.')) {
        host.pop_back();
    }
    return host;
}

std::string normal_url(std::string_view url) {
    const std::optional<std::string> scheme = net::leading_scheme(url);
    if (!scheme) {
        return std::string(url);
    }
    const std::size_t location_begin = scheme->size() + kSchemeSeparator.size();
    // A URL that ends with its host has no end mark, and the search gives npos. The length
    // replaces it, since the last substr would throw for a start past the end.
    const std::size_t location_end =
        std::min(url.find_first_of(kLocationEnds, location_begin), url.size());
    const std::string location =
        net::with_ascii_host(url.substr(location_begin, location_end - location_begin));
    const net::Authority authority = net::split_authority(location);
    std::string normal = *scheme + std::string(kSchemeSeparator);
    // Looks for the '@' itself, so that an empty user part is also kept as written.
    if (location.find('@') != std::string::npos) {
        normal += std::string(authority.user_information) + "@";
    }
    normal += text::to_lower_ascii(authority.host);
    if (!authority.port.empty() && !is_default_port(*scheme, authority.port)) {
        normal += ":" + std::string(authority.port);
    }
    return normal + std::string(url.substr(location_end));
}

std::optional<Network> parse_network(std::string_view text) {
    const std::size_t slash = text.find('/');
    const std::optional<net::IpAddress> address =
        net::parse_ip_address(std::string(text.substr(0, slash)));
    if (!address) {
        return std::nullopt;
    }
    const int bits = address_bits(*address);
    int prefix = bits;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        // from_chars succeeds at the first character it cannot use, so the end must be checked
        // too: "8x" is refused there, and "-1" or an IPv4 "33" by the range.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
            prefix < 0 || prefix > bits) {
            return std::nullopt;
        }
    }
    return Network{masked_address(*address, prefix), prefix};
}

// The network's own address must already be masked, as parse_network leaves it; one bit set past
// the prefix would make every comparison fail.
bool network_contains(const Network& network, const net::IpAddress& address) {
    if (address.family != network.address.family) {
        return false;
    }
    return masked_address(address, network.prefix_length) == network.address;
}

MatchForm compared_match(AllowlistKind kind, std::string_view match) {
    switch (kind) {
        case AllowlistKind::domain: {
            MatchForm host = host_form(match);
            if (host.text && net::registrable_domain(*host.text).empty()) {
                return invalid(kNotRegistrable);
            }
            return host;
        }
        case AllowlistKind::host:
            return host_form(match);
        case AllowlistKind::url:
            if (!net::leading_scheme(text::trim_white_space(match))) {
                return invalid(kNotAUrl);
            }
            return valid(normal_url(text::trim_white_space(match)));
        case AllowlistKind::pattern:
            // A pattern is not trimmed, unlike the other kinds: a space can be part of a regular
            // expression.
            if (match.empty() || !CompiledPattern(match).valid()) {
                return invalid(kNotAPattern);
            }
            return valid(std::string(match));
        case AllowlistKind::network:
            return network_form(match);
    }
    return invalid(kNotAHost);
}

MatchForm match_to_add(AllowlistKind kind, std::string_view typed) {
    MatchForm form = compared_match(kind, typed);
    // compared_match has refused domains without a registrable part, so the text stored here is
    // not empty.
    if (kind == AllowlistKind::domain && form.text) {
        form.text = net::registrable_domain(*form.text);
    }
    return form;
}

}  // namespace tavrion::scanner

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Numeric IPv4 and IPv6 addresses, and the rule that tells the scanner's own
// network from the rest of the Internet.
namespace tavrion::net {

struct IpAddress {
    enum class Family { ipv4, ipv6 };
    Family family = Family::ipv4;
    // In network order; an IPv4 address takes the first four bytes.
    std::array<std::uint8_t, 16> bytes{};

    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// Which addresses a name look-up asks for.
enum class AddressFamilies { ipv4_and_ipv6, ipv4_only };

// The address in its numeric text form ("192.0.2.1", "2001:db8::1");
// nothing for any other text. Defined beside the socket calls of each
// platform (net/platform/), which read it with the system's own parser.
std::optional<IpAddress> parse_ip_address(const std::string& text);

// True for every address that is not globally reachable by the IANA IPv4 and
// IPv6 special-purpose address registries: loopback, "this network", the
// private and shared (100.64.0.0/10, where a cloud's metadata service lives)
// ranges, link-local, unique-local, benchmarking, documentation, reserved
// and the like. An IPv6 address that carries an IPv4 one (IPv4-mapped,
// IPv4-compatible, NAT64 64:ff9b::/96, 6to4 2002::/16) counts as that IPv4
// address, since that is where the connection ends up.
bool is_internal_address(const IpAddress& address);

// Tells whether an address is internal; HttpClientOptions carries one, the
// rule above by default.
using AddressPolicy = std::function<bool(const IpAddress&)>;

}  // namespace tavrion::net

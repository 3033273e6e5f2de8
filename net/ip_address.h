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

// The address in its numeric text form ("192.0.2.1", "2001:db8::1");
// nothing for any other text. Defined beside the socket calls of each
// platform (net/platform/), which read it with the system's own parser.
std::optional<IpAddress> parse_ip_address(const std::string& text);

// True for the addresses of the machine itself and of the networks around
// it: loopback, "this network" (0.0.0.0/8 and ::, which reach the local host),
// the private ranges 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16, link-local
// (169.254.0.0/16, fe80::/10, cloud metadata services among them) and
// unique-local fc00::/7; an IPv4-mapped IPv6 address counts as its IPv4 one.
bool is_internal_address(const IpAddress& address);

// Tells whether an address is internal; HttpClientOptions carries one, the
// rule above by default.
using AddressPolicy = std::function<bool(const IpAddress&)>;

}  // namespace tavrion::net

#include "net/ip_address.h"

#include <algorithm>

namespace tavrion::net {
namespace {

// A range of addresses: the first `prefix_bits` bits of `first`.
struct Range {
    std::array<std::uint8_t, 16> first;
    int prefix_bits;
};

constexpr std::array<Range, 6> internal_ipv4_ranges{{
    {{0}, 8},          // "this network"
    {{10}, 8},         // private
    {{127}, 8},        // loopback
    {{169, 254}, 16},  // link-local
    {{172, 16}, 12},   // private
    {{192, 168}, 16},  // private
}};

constexpr std::array<Range, 4> internal_ipv6_ranges{{
    {{}, 128},                                                // unspecified, "::"
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128},  // loopback, "::1"
    {{0xfe, 0x80}, 10},                                       // link-local
    {{0xfc}, 7},                                              // unique-local
}};

// ::ffff:0:0/96 carries an IPv4 address in its last four bytes.
constexpr std::array<std::uint8_t, 12> ipv4_mapped_prefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool in_range(const IpAddress& address, const Range& range) {
    int bits = range.prefix_bits;
    for (std::size_t i = 0; bits > 0; ++i, bits -= 8) {
        const int mask = bits >= 8 ? 0xff : (0xff << (8 - bits)) & 0xff;
        if ((address.bytes[i] & mask) != (range.first[i] & mask)) {
            return false;
        }
    }
    return true;
}

template <std::size_t N>
bool in_any(const IpAddress& address, const std::array<Range, N>& ranges) {
    return std::ranges::any_of(ranges,
                               [&](const Range& range) { return in_range(address, range); });
}

// The IPv4 address inside an IPv4-mapped IPv6 address.
std::optional<IpAddress> mapped_ipv4(const IpAddress& address) {
    if (!std::equal(ipv4_mapped_prefix.begin(), ipv4_mapped_prefix.end(), address.bytes.begin())) {
        return std::nullopt;
    }
    IpAddress ipv4;
    std::copy_n(address.bytes.begin() + ipv4_mapped_prefix.size(), 4, ipv4.bytes.begin());
    return ipv4;
}

}  // namespace

bool is_internal_address(const IpAddress& address) {
    if (address.family == IpAddress::Family::ipv4) {
        return in_any(address, internal_ipv4_ranges);
    }
    if (const auto ipv4 = mapped_ipv4(address)) {
        return in_any(*ipv4, internal_ipv4_ranges);
    }
    return in_any(address, internal_ipv6_ranges);
}

}  // namespace tavrion::net

#include "net/ip_address.h"

#include <algorithm>

namespace tavrion::net {
namespace {

// A block of addresses: the first `prefix_bits` bits of `first`.
struct Prefix {
    std::array<std::uint8_t, 16> first;
    int prefix_bits;
};

struct Range {
    Prefix prefix;
    bool globally_reachable;
};

// The IANA IPv4 Special-Purpose Address Registry. The most specific block
// that holds an address decides; a few globally reachable services sit
// inside blocks that are not.
constexpr std::array<Range, 23> ipv4_special_purpose{{
    {{{0}, 8}, false},                    // "this network"
    {{{10}, 8}, false},                   // private
    {{{100, 64}, 10}, false},             // shared address space
    {{{127}, 8}, false},                  // loopback
    {{{169, 254}, 16}, false},            // link-local
    {{{172, 16}, 12}, false},             // private
    {{{192, 0, 0}, 24}, false},           // IETF protocol assignments
    {{{192, 0, 0, 8}, 32}, false},        // dummy address
    {{{192, 0, 0, 9}, 32}, true},         // port control protocol anycast
    {{{192, 0, 0, 10}, 32}, true},        // traversal using relays around NAT anycast
    {{{192, 0, 0, 170}, 32}, false},      // NAT64/DNS64 discovery
    {{{192, 0, 0, 171}, 32}, false},      // NAT64/DNS64 discovery
    {{{192, 0, 2}, 24}, false},           // documentation (TEST-NET-1)
    {{{192, 31, 196}, 24}, true},         // AS112-v4
    {{{192, 52, 193}, 24}, true},         // automatic multicast tunneling
    {{{192, 88, 99}, 24}, false},         // deprecated 6to4 relay anycast
    {{{192, 168}, 16}, false},            // private
    {{{192, 175, 48}, 24}, true},         // direct delegation AS112 service
    {{{198, 18}, 15}, false},             // benchmarking
    {{{198, 51, 100}, 24}, false},        // documentation (TEST-NET-2)
    {{{203, 0, 113}, 24}, false},         // documentation (TEST-NET-3)
    {{{240}, 4}, false},                  // reserved
    {{{255, 255, 255, 255}, 32}, false},  // limited broadcast
}};

// The IANA IPv6 Special-Purpose Address Registry, without the blocks that
// carry an IPv4 address: those (the unspecified and loopback addresses among
// them) are judged by their IPv4 address.
constexpr std::array<Range, 17> ipv6_special_purpose{{
    {{{0x00, 0x64, 0xff, 0x9b, 0x00, 0x01}, 48}, false},  // local-use translation
    {{{0x01}, 64}, false},                                // discard-only
    {{{0x01, 0, 0, 0, 0, 0, 0, 1}, 64}, false},           // dummy prefix
    {{{0x20, 0x01}, 23}, false},                          // IETF protocol assignments
    {{{0x20, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128}, true},  // PCP anycast
    {{{0x20, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 128}, true},  // TURN anycast
    {{{0x20, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 128},
     true},                                              // DNS-SD SRP anycast
    {{{0x20, 0x01, 0x00, 0x03}, 32}, true},              // AMT
    {{{0x20, 0x01, 0x00, 0x04, 0x01, 0x12}, 48}, true},  // AS112-v6
    {{{0x20, 0x01, 0x00, 0x20}, 28}, true},              // ORCHIDv2
    {{{0x20, 0x01, 0x00, 0x30}, 28}, true},              // drone remote ID
    {{{0x20, 0x01, 0x0d, 0xb8}, 32}, false},             // documentation
    {{{0x26, 0x20, 0x00, 0x4f, 0x80, 0x00}, 48}, true},  // direct delegation AS112
    {{{0x3f, 0xff}, 20}, false},                         // documentation
    {{{0x5f, 0x00}, 16}, false},                         // segment routing SIDs
    {{{0xfc}, 7}, false},                                // unique-local
    {{{0xfe, 0x80}, 10}, false},                         // link-local
}};

// IPv6 blocks whose addresses carry an IPv4 address at `ipv4_offset`.
// "::" and "::1" fall in the IPv4-compatible block as 0.0.0.0 and 0.0.0.1,
// which are not globally reachable either.
struct Embedding {
    Prefix block;
    std::ptrdiff_t ipv4_offset;
};
constexpr std::array<Embedding, 4> ipv4_embeddings{{
    {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 96}, 12},  // IPv4-mapped
    {{{}, 96}, 12},                                          // IPv4-compatible
    {{{0x00, 0x64, 0xff, 0x9b}, 96}, 12},                    // NAT64 well-known prefix
    {{{0x20, 0x02}, 16}, 2},                                 // 6to4
}};

bool in_prefix(const IpAddress& address, const Prefix& prefix) {
    int bits = prefix.prefix_bits;
    for (std::size_t i = 0; bits > 0; ++i, bits -= 8) {
        const int mask = bits >= 8 ? 0xff : (0xff << (8 - bits)) & 0xff;
        if ((address.bytes[i] & mask) != (prefix.first[i] & mask)) {
            return false;
        }
    }
    return true;
}

// Not globally reachable by the most specific block of `registry` that holds
// the address; an address in no block is.
template <std::size_t N>
bool not_globally_reachable(const IpAddress& address, const std::array<Range, N>& registry) {
    const Range* most_specific = nullptr;
    for (const Range& range : registry) {
        if (in_prefix(address, range.prefix) &&
            (!most_specific || range.prefix.prefix_bits > most_specific->prefix.prefix_bits)) {
            most_specific = &range;
        }
    }
    return most_specific && !most_specific->globally_reachable;
}

// The IPv4 address an IPv6 one carries, by the first embedding that holds it.
std::optional<IpAddress> embedded_ipv4(const IpAddress& address) {
    for (const Embedding& embedding : ipv4_embeddings) {
        if (in_prefix(address, embedding.block)) {
            IpAddress ipv4;
            std::copy_n(address.bytes.begin() + embedding.ipv4_offset, 4, ipv4.bytes.begin());
            return ipv4;
        }
    }
    return std::nullopt;
}

}  // namespace

bool is_internal_address(const IpAddress& address) {
    if (address.family == IpAddress::Family::ipv4) {
        return not_globally_reachable(address, ipv4_special_purpose);
    }
    if (const auto ipv4 = embedded_ipv4(address)) {
        return not_globally_reachable(*ipv4, ipv4_special_purpose);
    }
    return not_globally_reachable(address, ipv6_special_purpose);
}

}  // namespace tavrion::net

#include "net/ip_address.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::net {
namespace {

TEST(InternalAddress, LoopbackPrivateLinkLocalAndUniqueLocalAreInternal) {
    struct Case {
        const char* address;
        bool internal;
    };
    for (const Case& row : std::vector<Case>{
             {"127.0.0.1", true},
             {"127.255.255.254", true},
             {"10.1.2.3", true},
             {"172.16.0.1", true},
             {"172.31.255.255", true},
             {"192.168.1.1", true},
             {"169.254.169.254", true},
             {"0.0.0.0", true},
             {"::1", true},
             {"::", true},
             {"fe80::1", true},
             {"febf::1", true},
             {"fc00::1", true},
             {"fd12:3456::1", true},
             {"::ffff:127.0.0.1", true},
             {"::ffff:10.0.0.8", true},
             {"172.15.255.255", false},
             {"172.32.0.0", false},
             {"192.169.0.1", false},
             {"169.253.0.1", false},
             {"11.0.0.1", false},
             {"8.8.8.8", false},
             // Documentation addresses are reachable by no one.
             {"2001:db8::1", true},
             {"fec0::1", false},
             {"::ffff:8.8.8.8", false},
             // IPv4-compatible: ::0.0.0.2 lies in "this network".
             {"::2", true},
         }) {
        SCOPED_TRACE(row.address);
        const std::optional<IpAddress> address = parse_ip_address(row.address);
        ASSERT_TRUE(address);
        EXPECT_EQ(is_internal_address(*address), row.internal);
    }
}

// Every block of the IANA special-purpose registries, at its first and last
// address, with a neighbour outside it; a globally reachable service inside a
// block that is not; IPv4 addresses carried by IPv6 ones judged as IPv4.
TEST(InternalAddress, FollowsTheSpecialPurposeRegistries) {
    struct Case {
        const char* address;
        bool internal;
    };
    for (const Case& row : std::vector<Case>{
             {"0.255.255.255", true},
             {"1.0.0.0", false},
             {"100.63.255.255", false},
             {"100.64.0.0", true},
             {"100.100.100.200", true},  // a cloud's metadata service
             {"100.127.255.255", true},
             {"100.128.0.0", false},
             {"192.0.0.0", true},
             {"192.0.0.8", true},
             {"192.0.0.9", false},
             {"192.0.0.10", false},
             {"192.0.0.170", true},
             {"192.0.0.171", true},
             {"192.0.0.255", true},
             {"192.0.1.0", false},
             {"192.0.2.0", true},
             {"192.0.2.255", true},
             {"192.31.196.1", false},
             {"192.52.193.1", false},
             {"192.88.99.1", true},
             {"192.175.48.1", false},
             {"198.17.255.255", false},
             {"198.18.0.0", true},
             {"198.19.255.255", true},
             {"198.20.0.0", false},
             {"198.51.100.10", true},
             {"203.0.113.7", true},
             {"203.0.114.0", false},
             {"239.255.255.255", false},
             {"240.0.0.0", true},
             {"255.255.255.254", true},
             {"255.255.255.255", true},
             {"64:ff9b:1::1", true},
             {"64:ff9b:1:ffff:ffff:ffff:ffff:ffff", true},
             {"64:ff9b:2::1", false},
             {"100::1", true},
             {"100::ffff:ffff:ffff:ffff", true},
             {"100:0:0:1::1", true},
             {"100:0:0:2::1", false},
             {"2001::1", true},
             {"2001:1ff:ffff::1", true},
             {"2001:200::1", false},
             {"2001:1::1", false},
             {"2001:1::2", false},
             {"2001:1::3", false},
             {"2001:1::4", true},
             {"2001:2::1", true},
             {"2001:3::1", false},
             {"2001:4:112::1", false},
             {"2001:4:113::1", true},
             {"2001:20::1", false},
             {"2001:30::1", false},
             {"2001:db8:ffff::1", true},
             {"2001:db9::1", false},
             {"2620:4f:8000::1", false},
             {"3fff:fff::1", true},
             {"3fff:1000::1", false},
             {"5f00::1", true},
             {"fbff::1", false},
             {"fdff:ffff::1", true},
             {"fe7f::1", false},
             // IPv4-mapped, IPv4-compatible, NAT64 and 6to4 forms.
             {"::ffff:100.100.100.200", true},
             {"::127.0.0.2", true},
             {"::10.0.0.1", true},
             {"::8.8.8.8", false},
             {"64:ff9b::127.0.0.1", true},
             {"64:ff9b::a9fe:a9fe", true},
             {"64:ff9b::8.8.8.8", false},
             {"2002:7f00:2::1", true},
             {"2002:a9fe:a9fe::", true},
             {"2002:c0a8:101:ffff::1", true},
             {"2002:808:808::1", false},
         }) {
        SCOPED_TRACE(row.address);
        const std::optional<IpAddress> address = parse_ip_address(row.address);
        ASSERT_TRUE(address);
        EXPECT_EQ(is_internal_address(*address), row.internal);
    }
}

TEST(ParseIpAddress, TakesOnlyTheNumericForms) {
    EXPECT_EQ(parse_ip_address("10.0.0.1")->family, IpAddress::Family::ipv4);
    EXPECT_EQ(parse_ip_address("10.0.0.1")->bytes[0], 10);
    EXPECT_EQ(parse_ip_address("::1")->family, IpAddress::Family::ipv6);
    EXPECT_EQ(parse_ip_address("::1")->bytes[15], 1);
    for (const char* text : {"", "localhost", "127.1", "2130706433", "1.2.3.4.5", "[::1]"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_ip_address(text));
    }
}

}  // namespace
}  // namespace tavrion::net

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
             {"2001:db8::1", false},
             {"fec0::1", false},
             {"::ffff:8.8.8.8", false},
             {"::2", false},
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

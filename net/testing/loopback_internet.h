#pragma once

#include "net/ip_address.h"

// Tests have only the loopback network. For the rules about internal
// addresses, 127.0.0.1 and ::1 play the public Internet here, and a server
// bound to `internal_service_address` plays a service of the user's own
// network.
namespace tavrion::net::testing {

inline constexpr const char* internal_service_address = "127.0.0.2";

inline bool is_internal_beside_loopback_internet(const IpAddress& address) {
    return is_internal_address(address) && address != parse_ip_address("127.0.0.1") &&
           address != parse_ip_address("::1");
}

}  // namespace tavrion::net::testing

#pragma once

#include <optional>
#include <string>
#include <string_view>

// The deep checks' and the engine's host-name look-up: one IPv4 address of a
// host, through the system resolver.

namespace tavrion::net {

struct Ipv4Lookup {
    std::optional<std::string> address;  // the first IPv4 address, dotted
    std::string error;                   // the resolver's words when there is none
};

// Looks a host name up for IPv4 addresses with the system resolver. A dotted
// IPv4 text gives itself without any query; a name with a port or a path in
// it fails.
Ipv4Lookup lookup_ipv4(std::string_view host);

}  // namespace tavrion::net

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/stop_signal.h"

// The deep checks' and the engine's host-name look-up: one IPv4 address of a
// host, through the system resolver.

namespace tavrion::net {

struct Ipv4Lookup {
    std::optional<std::string> address;  // the first IPv4 address, dotted
    std::string error;                   // the resolver's words when there is none
    bool stopped = false;                // the stop signal ended the wait
};

// Looks a host name up for IPv4 addresses with the system resolver, for at
// most `timeout` and only while `stop` stays down (net/host_lookup.h). A
// dotted IPv4 text gives itself without any query; a name with a port or a
// path in it fails.
Ipv4Lookup lookup_ipv4(std::string_view host, std::chrono::milliseconds timeout,
                       StopSignal stop = {});

}  // namespace tavrion::net

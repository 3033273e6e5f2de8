#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/pinned_host.h"

// Plain TCP probes of a host's ports.
namespace tavrion::net {

struct TcpProbeRequest {
    std::string host{};
    unsigned short port = 0;
    std::chrono::milliseconds connect_timeout{800};
    std::string payload{};  // sent once connected
    std::chrono::milliseconds read_timeout{500};
    std::size_t max_read = 1024;
    // When `host` is the pinned one, the connection goes to its pinned addresses.
    std::optional<PinnedHost> pinned_host{};
};

struct TcpProbeResult {
    bool open = false;   // the one read returned at least one byte
    std::string answer;  // what it returned
    std::string error;   // why the port counts as closed
};

// Connects, sends the payload and reads once. Name look-up failures, refused
// or timed-out connections, silence and an immediate close all leave the
// port closed.
TcpProbeResult probe_tcp(const TcpProbeRequest& request);

}  // namespace tavrion::net

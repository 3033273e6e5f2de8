#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/pinned_host.h"
#include "net/stop_signal.h"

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
    // Ends the look-up, the connection and the read early when raised.
    StopSignal stop{};
};

struct TcpProbeResult {
    bool open = false;     // the one read returned at least one byte
    std::string answer;    // what it returned
    std::string error;     // why the port counts as closed
    bool stopped = false;  // the stop signal ended the probe: nothing is known
};

// Connects, sends the payload and reads once. Name look-up failures, refused
// or timed-out connections, silence and an immediate close all leave the
// port closed. The look-up takes at most the connect time-out, each address
// the connect time-out again, the write and the read the read time-out each.
TcpProbeResult probe_tcp(const TcpProbeRequest& request);

}  // namespace tavrion::net

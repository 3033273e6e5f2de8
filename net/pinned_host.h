#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "net/ip_address.h"
#include "net/platform/socket.h"
#include "net/stop_signal.h"

// The addresses that one look-up gave for a scanned host, kept for every
// request and probe that follows: a name that answers a public address first
// and an internal one later never leads a later connection elsewhere.
namespace tavrion::net {

struct PinnedHost {
    std::string host;  // ASCII, without brackets and port
    std::vector<IpAddress> addresses;
};

// The pinned addresses when `ascii_host` is the pinned host (in any letter
// case), nothing otherwise.
const std::vector<IpAddress>* pinned_addresses(const std::optional<PinnedHost>& pin,
                                               const std::string& ascii_host);

// libcurl's entry that puts the pinned addresses in place of its own look-up
// of host:port ("host:443:192.0.2.1,[2001:db8::1]").
std::string resolve_entry(const PinnedHost& pin, unsigned short port);

// Connects to the first address of the host that accepts: the pinned ones
// when `ascii_host` is the pinned host, those of a bounded look-up of the
// system resolver otherwise (net/host_lookup.h, at most `timeout`). Each
// address gets the whole time-out; a raised `stop` ends any of the waits
// with kStoppedError.
platform::Connection connect_to_host(const std::string& ascii_host, unsigned short port,
                                     std::chrono::milliseconds timeout,
                                     const std::optional<PinnedHost>& pin, StopSignal stop = {});

}  // namespace tavrion::net

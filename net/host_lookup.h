#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/host_addresses.h"
#include "net/ip_address.h"
#include "net/stop_signal.h"

// Name look-ups that a caller can give up. The system resolver blocks for as
// long as it likes (a name server that drops queries costs its own retries,
// seconds each), so every look-up runs on a thread of its own while the
// caller waits for it in slices: the caller returns at its time-out or as
// soon as its stop signal is raised. The abandoned look-up finishes on its
// thread and drops its answer; that thread owns everything it touches.
namespace tavrion::net {

struct HostLookup {
    std::vector<IpAddress> addresses;
    std::string error;       // why there is none: the resolver's words, a time-out, a stop
    bool stopped = false;    // the stop signal ended the wait
    bool timed_out = false;  // the look-up was given up at the time-out

    // The look-up came to its own end, with addresses or without.
    bool answered() const { return !stopped && !timed_out; }
};

// The words for a host that has no address to connect to.
inline constexpr std::string_view kNoAddressError = "the host has no address";

// A look-up to run on another thread: it must own what it reads (copies, or
// shared pointers), since the caller may be gone when it returns.
using LookUp = std::function<HostLookup()>;

// Runs `look_up` on a thread of its own and waits for its answer for at most
// `timeout`, and only while `stop` stays down. Where no thread can be
// started, the look-up runs on the caller's thread, unbounded.
HostLookup wait_for_look_up(LookUp look_up, std::chrono::milliseconds timeout, StopSignal stop);

// The addresses of an ASCII host name through the system resolver, bounded
// as above; a literal address is itself, without a query, and a text that
// names no host fails at once.
HostLookup look_up_host(const std::string& ascii_host, AddressFamilies families,
                        std::chrono::milliseconds timeout, StopSignal stop);

// What `resolve` answers for `ascii_host`, bounded as above: empty when it
// does not answer in time. `resolve` is copied for the look-up's thread.
HostLookup resolve_within(const HostResolver& resolve, const std::string& ascii_host,
                          std::chrono::milliseconds timeout, StopSignal stop);

}  // namespace tavrion::net

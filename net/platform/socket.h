#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ip_address.h"
#include "net/stop_signal.h"

struct sockaddr;

// The socket calls of the TCP and TLS probes and of the IPv4 look-up, in one
// small interface so that each platform's file (POSIX sockets, Winsock)
// implements them. Every socket made here is non-blocking; the waits are
// bounded by the time-outs the callers pass and by their stop signals.
// Failures carry the system's own words.
namespace tavrion::net::platform {

// One open socket, closed when its owner goes.
class Socket {
  public:
    Socket() = default;
    explicit Socket(std::intptr_t handle) : handle_(handle) {}
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool is_open() const;
    // The system's handle (a file descriptor or a SOCKET), e.g. for OpenSSL.
    std::intptr_t handle() const { return handle_; }

  private:
    std::intptr_t handle_ = -1;
};

struct Connection {
    Socket socket;
    std::string error;  // empty when connected
};

// Connects to `address` within `timeout`; a raised `stop` ends the wait.
Connection connect_tcp(const IpAddress& address, unsigned short port,
                       std::chrono::milliseconds timeout, StopSignal stop = {});

enum class Readiness { ready, timed_out, failed, stopped };
enum class Direction { read, write };

// Waits until the socket can be read or written without blocking. The wait
// goes in slices of at most kStopCheckInterval and ends once `stop` is
// raised.
Readiness wait_until_ready(const Socket& socket, Direction direction,
                           std::chrono::milliseconds timeout, StopSignal stop = {});

// Sends all bytes, each wait bounded by `timeout` and `stop`. Empty when all
// went out.
std::string send_all(const Socket& socket, std::string_view bytes,
                     std::chrono::milliseconds timeout, StopSignal stop = {});

struct Received {
    std::string bytes;       // empty after a time-out, a close or an error
    bool closed = false;     // the peer closed the connection
    bool timed_out = false;  // nothing arrived within the time-out
    std::string error;       // the system's words after an error or a time-out
};

// One read of at most `max_bytes`, waiting at most `timeout` for the first,
// and no longer than `stop` stays down.
Received receive_once(const Socket& socket, std::size_t max_bytes,
                      std::chrono::milliseconds timeout, StopSignal stop = {});

struct Resolution {
    std::vector<IpAddress> addresses;  // in the resolver's order
    std::string error;                 // the resolver's words when there is none
};

// The addresses of `host` through the system resolver. It blocks for as long
// as the resolver does: net/host_lookup.h bounds the wait.
Resolution resolve_host(const std::string& host, AddressFamilies families);

// True when `text` is an IPv4 address in dotted text ("a.b.c.d"), or an
// IPv6 address.
bool is_ipv4_literal(const std::string& text);
bool is_ipv6_literal(const std::string& text);

// The address of an IPv4 or IPv6 socket address; nothing for others.
std::optional<IpAddress> address_of(const sockaddr& address);

// The numeric text of an address ("192.0.2.1", "2001:db8::1").
std::string address_text(const IpAddress& address);

// False for a text that no resolver could take for a host name: empty, or
// holding a port, a path, a user part or blanks (an IPv6 literal may hold
// colons).
bool could_name_a_host(const std::string& text);

// Runs `work` (such as OpenSSL's reads and writes on a socket of this
// layer) so that writing to a peer that has gone cannot end the program with
// a broken-pipe signal, on the platforms that have one; the signal is kept
// away from this thread only, and only while `work` runs.
void run_without_broken_pipe_signal(const std::function<void()>& work);

// The count the system keeps of the bytes a TCP connection has received so
// far, those still waiting to be read included; nullopt where the platform
// keeps no such count or the handle is no TCP connection.
std::optional<std::uint64_t> bytes_received(std::intptr_t handle);

// A listening socket on `ipv4` (127.0.0.1 unless given; any of 127.0.0.0/8
// on Linux) with a port chosen by the system, for in-process test servers.
struct Listener {
    Socket socket;
    unsigned short port = 0;
    std::string error;
};
Listener listen_on_loopback(const std::string& ipv4 = "127.0.0.1");

// The next connection of a listener, or a closed socket when none came
// within `timeout`.
Socket accept_connection(const Socket& listener, std::chrono::milliseconds timeout);

}  // namespace tavrion::net::platform

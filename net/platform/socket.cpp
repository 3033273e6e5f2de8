#include "net/platform/socket.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "net/platform/socket_headers.h"
#include "net/platform/socket_system.h"

namespace tavrion::net::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::string_view_literals;

// A path, a user part, blanks or a NUL.
constexpr std::string_view characters_no_host_name_holds = "/@ \t\r\n\0"sv;

int family_hint(AddressFamilies families) {
    return families == AddressFamilies::ipv4_only ? AF_INET : AF_UNSPEC;
}

// The bytes of the numeric address of `family` in `text` into `bytes` (room
// for 16); false when the text is no such address.
bool parse_address(const std::string& text, int family, std::uint8_t* bytes) {
    system::start_sockets();
    return inet_pton(family, text.c_str(), bytes) == 1;
}

bool is_address_literal(const std::string& text, int family) {
    std::array<std::uint8_t, sizeof(in6_addr)> bytes{};
    return parse_address(text, family, bytes.data());
}

int poll_timeout(milliseconds timeout) {
    return static_cast<int>(std::max<milliseconds::rep>(0, timeout.count()));
}

// The words of a wait that did not end ready; empty when it did.
std::string readiness_error(Readiness readiness) {
    switch (readiness) {
        case Readiness::timed_out:
            return system::error_text(system::timed_out_error());
        case Readiness::failed:
            return system::error_text(system::last_error());
        case Readiness::stopped:
            return std::string(kStoppedError);
        case Readiness::ready:
            break;
    }
    return {};
}

// Empty once the socket can be written, the words of the wait otherwise.
std::string wait_for_writing(const Socket& socket, milliseconds timeout, StopSignal stop) {
    return readiness_error(wait_until_ready(socket, Direction::write, timeout, stop));
}

// Connects to one address within `timeout`; empty when connected.
std::string connect_address(const Socket& socket, const system::Address& address,
                            milliseconds timeout, StopSignal stop) {
    const int started = system::start_connect(socket.handle(), address);
    if (started == 0) {
        return {};
    }
    if (!system::would_block(started)) {
        return system::error_text(started);
    }
    if (std::string error = wait_for_writing(socket, timeout, stop); !error.empty()) {
        return error;
    }
    const int outcome = system::connect_error(socket.handle());
    return outcome == 0 ? std::string{} : system::error_text(outcome);
}

// A socket address structure as the bytes of a TCP connection's address.
template <typename SocketAddress>
system::Address stream_address(int family, const SocketAddress& address) {
    const auto* bytes = reinterpret_cast<const std::byte*>(&address);
    return {family, SOCK_STREAM, 0, {bytes, bytes + sizeof address}};
}

// The socket address of a TCP connection to `address` and `port`.
system::Address socket_address_of(const IpAddress& address, unsigned short port) {
    if (address.family == IpAddress::Family::ipv4) {
        sockaddr_in ipv4{};
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(port);
        std::memcpy(&ipv4.sin_addr, address.bytes.data(), sizeof ipv4.sin_addr);
        return stream_address(AF_INET, ipv4);
    }
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(port);
    std::memcpy(&ipv6.sin6_addr, address.bytes.data(), sizeof ipv6.sin6_addr);
    return stream_address(AF_INET6, ipv6);
}

}  // namespace

Resolution resolve_host(const std::string& host, AddressFamilies families) {
    system::start_sockets();
    addrinfo hints{};
    hints.ai_family = family_hint(families);
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (code != 0) {
        return {{}, system::resolver_error_text(code)};
    }
    Resolution resolution;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (const auto address = address_of(*entry->ai_addr)) {
            resolution.addresses.push_back(*address);
        }
    }
    freeaddrinfo(list);
    return resolution;
}

Socket::~Socket() {
    if (is_open()) {
        system::close(handle_);
    }
}

Socket::Socket(Socket&& other) noexcept : handle_(other.handle_) {
    other.handle_ = system::no_handle;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Socket old(handle_);
        handle_ = other.handle_;
        other.handle_ = system::no_handle;
    }
    return *this;
}

bool Socket::is_open() const {
    return handle_ != system::no_handle;
}

Connection connect_tcp(const IpAddress& address, unsigned short port, milliseconds timeout,
                       StopSignal stop) {
    const system::Address target = socket_address_of(address, port);
    Socket socket(system::open_non_blocking(target));
    if (!socket.is_open()) {
        return {Socket{}, system::error_text(system::last_error())};
    }
    if (std::string error = connect_address(socket, target, timeout, stop); !error.empty()) {
        return {Socket{}, std::move(error)};
    }
    return {std::move(socket), {}};
}

Readiness wait_until_ready(const Socket& socket, Direction direction, milliseconds timeout,
                           StopSignal stop) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (stop.raised()) {
            return Readiness::stopped;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        const milliseconds slice = std::min(left, kStopCheckInterval);
        const int count =
            system::poll_one(socket.handle(), direction == Direction::write, poll_timeout(slice));
        if (count > 0) {
            return Readiness::ready;
        }
        if (count == 0 && slice == left) {
            return Readiness::timed_out;
        }
        if (count < 0 && !system::interrupted(system::last_error())) {
            return Readiness::failed;
        }
    }
}

std::string send_all(const Socket& socket, std::string_view bytes, milliseconds timeout,
                     StopSignal stop) {
    while (!bytes.empty()) {
        const long sent = system::send_some(socket.handle(), bytes.data(), bytes.size());
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        const int error = system::last_error();
        if (system::interrupted(error)) {
            continue;
        }
        if (!system::would_block(error)) {
            return system::error_text(error);
        }
        if (std::string waited = wait_for_writing(socket, timeout, stop); !waited.empty()) {
            return waited;
        }
    }
    return {};
}

Received receive_once(const Socket& socket, std::size_t max_bytes, milliseconds timeout,
                      StopSignal stop) {
    const Readiness readiness = wait_until_ready(socket, Direction::read, timeout, stop);
    if (readiness != Readiness::ready) {
        return {{}, false, readiness == Readiness::timed_out, readiness_error(readiness)};
    }
    std::string bytes(max_bytes, '\0');
    long count = 0;
    do {
        count = system::receive_some(socket.handle(), bytes.data(), bytes.size());
    } while (count < 0 && system::interrupted(system::last_error()));
    if (count < 0) {
        return {{}, false, false, system::error_text(system::last_error())};
    }
    bytes.resize(static_cast<std::size_t>(count));
    return {std::move(bytes), count == 0, false, {}};
}

bool is_ipv4_literal(const std::string& text) {
    return is_address_literal(text, AF_INET);
}

bool is_ipv6_literal(const std::string& text) {
    return is_address_literal(text, AF_INET6);
}

std::string address_text(const IpAddress& address) {
    const int family = address.family == IpAddress::Family::ipv4 ? AF_INET : AF_INET6;
    std::array<char, INET6_ADDRSTRLEN> text{};
    return inet_ntop(family, address.bytes.data(), text.data(), text.size()) == nullptr
               ? std::string{}
               : std::string(text.data());
}

std::optional<IpAddress> address_of(const sockaddr& socket_address) {
    IpAddress address;
    if (socket_address.sa_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(socket_address);
        std::memcpy(address.bytes.data(), &ipv4.sin_addr, sizeof ipv4.sin_addr);
        return address;
    }
    if (socket_address.sa_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(socket_address);
        std::memcpy(address.bytes.data(), &ipv6.sin6_addr, sizeof ipv6.sin6_addr);
        address.family = IpAddress::Family::ipv6;
        return address;
    }
    return std::nullopt;
}

bool could_name_a_host(const std::string& text) {
    // A scanned domain keeps its port and user part ("example.com:8080"); the
    // resolver would send such a text to the name server only to fail, so it
    // fails here without a query. The resolver would read a name only up to
    // a NUL: "127.0.0.1\0.example" is no address.
    if (text.empty() || text.find_first_of(characters_no_host_name_holds) != std::string::npos) {
        return false;
    }
    return text.find(':') == std::string::npos || is_ipv6_literal(text);
}

Listener listen_on_loopback(const std::string& ipv4) {
    const std::optional<IpAddress> address = parse_ip_address(ipv4);
    if (!address || address->family != IpAddress::Family::ipv4) {
        return {Socket{}, 0, "not an IPv4 address: " + ipv4};
    }
    // Port 0: the system chooses one.
    const system::Address loopback = socket_address_of(*address, 0);
    Socket socket(system::open_non_blocking(loopback));
    if (!socket.is_open()) {
        return {Socket{}, 0, system::error_text(system::last_error())};
    }
    unsigned short port = 0;
    if (const int error = system::listen_at(socket.handle(), loopback, port); error != 0) {
        return {Socket{}, 0, system::error_text(error)};
    }
    return {std::move(socket), port, {}};
}

Socket accept_connection(const Socket& listener, milliseconds timeout) {
    if (wait_until_ready(listener, Direction::read, timeout) != Readiness::ready) {
        return Socket{};
    }
    return Socket(system::accept_non_blocking(listener.handle()));
}

}  // namespace tavrion::net::platform

namespace tavrion::net {

// The numeric forms are the system's own (inet_pton), so that the scanner
// reads an address exactly as the platform's resolver and sockets do.
std::optional<IpAddress> parse_ip_address(const std::string& text) {
    IpAddress address;
    if (platform::parse_address(text, AF_INET, address.bytes.data())) {
        return address;
    }
    if (platform::parse_address(text, AF_INET6, address.bytes.data())) {
        address.family = IpAddress::Family::ipv6;
        return address;
    }
    return std::nullopt;
}

}  // namespace tavrion::net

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

struct Resolution {
    std::vector<system::Address> addresses;
    std::string error;  // the resolver's words when there is no address
};

Resolution resolve(const std::string& host, unsigned short port, int family) {
    system::start_sockets();
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int code = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (code != 0) {
        return {{}, system::resolver_error_text(code)};
    }
    Resolution resolution;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        const auto* bytes = reinterpret_cast<const std::byte*>(entry->ai_addr);
        resolution.addresses.push_back({entry->ai_family,
                                        entry->ai_socktype,
                                        entry->ai_protocol,
                                        {bytes, bytes + entry->ai_addrlen}});
    }
    freeaddrinfo(list);
    return resolution;
}

// The dotted text of an IPv4 address; empty for any other.
std::string dotted_ipv4(const system::Address& address) {
    if (address.family != AF_INET || address.bytes.size() < sizeof(sockaddr_in)) {
        return {};
    }
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address.bytes.data());
    std::array<char, INET_ADDRSTRLEN> text{};
    return inet_ntop(AF_INET, &ipv4->sin_addr, text.data(), text.size()) == nullptr
               ? std::string{}
               : std::string(text.data());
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

// Empty once the socket can be written, the system's words otherwise.
std::string wait_for_writing(const Socket& socket, milliseconds timeout) {
    switch (wait_until_ready(socket, Direction::write, timeout)) {
        case Readiness::timed_out:
            return system::error_text(system::timed_out_error());
        case Readiness::failed:
            return system::error_text(system::last_error());
        case Readiness::ready:
            break;
    }
    return {};
}

// Connects to one address within `timeout`; empty when connected.
std::string connect_address(const Socket& socket, const system::Address& address,
                            milliseconds timeout) {
    const int started = system::start_connect(socket.handle(), address);
    if (started == 0) {
        return {};
    }
    if (!system::would_block(started)) {
        return system::error_text(started);
    }
    if (std::string error = wait_for_writing(socket, timeout); !error.empty()) {
        return error;
    }
    const int outcome = system::connect_error(socket.handle());
    return outcome == 0 ? std::string{} : system::error_text(outcome);
}

// A loopback address with the port left to the system, as in-process test
// servers listen; nothing for a text that is no IPv4 address.
std::optional<system::Address> loopback_any_port(const std::string& ipv4) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!parse_address(ipv4, AF_INET, reinterpret_cast<std::uint8_t*>(&address.sin_addr))) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const std::byte*>(&address);
    return system::Address{AF_INET, SOCK_STREAM, 0, {bytes, bytes + sizeof address}};
}

}  // namespace

std::vector<IpAddress> resolve_addresses(const std::string& host) {
    std::vector<IpAddress> addresses;
    for (const system::Address& address : resolve(host, 0, AF_UNSPEC).addresses) {
        if (const auto ip = address_of(*reinterpret_cast<const sockaddr*>(address.bytes.data()))) {
            addresses.push_back(*ip);
        }
    }
    return addresses;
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

Connection connect_tcp(const std::string& host, unsigned short port, milliseconds timeout) {
    if (!could_name_a_host(host)) {
        return {Socket{}, "not a host name: " + host};
    }
    const Resolution resolution = resolve(host, port, AF_UNSPEC);
    if (resolution.addresses.empty()) {
        return {Socket{}, resolution.error};
    }
    std::string error;
    for (const system::Address& address : resolution.addresses) {
        Socket socket(system::open_non_blocking(address));
        if (!socket.is_open()) {
            error = system::error_text(system::last_error());
            continue;
        }
        error = connect_address(socket, address, timeout);
        if (error.empty()) {
            return {std::move(socket), {}};
        }
    }
    return {Socket{}, error};
}

Readiness wait_until_ready(const Socket& socket, Direction direction, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        const int count =
            system::poll_one(socket.handle(), direction == Direction::write, poll_timeout(left));
        if (count > 0) {
            return Readiness::ready;
        }
        if (count == 0) {
            return Readiness::timed_out;
        }
        if (!system::interrupted(system::last_error())) {
            return Readiness::failed;
        }
    }
}

std::string send_all(const Socket& socket, std::string_view bytes, milliseconds timeout) {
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
        if (std::string waited = wait_for_writing(socket, timeout); !waited.empty()) {
            return waited;
        }
    }
    return {};
}

Received receive_once(const Socket& socket, std::size_t max_bytes, milliseconds timeout) {
    switch (wait_until_ready(socket, Direction::read, timeout)) {
        case Readiness::timed_out:
            return {{}, false, true, system::error_text(system::timed_out_error())};
        case Readiness::failed:
            return {{}, false, false, system::error_text(system::last_error())};
        case Readiness::ready:
            break;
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

Ipv4Address resolve_ipv4(const std::string& host) {
    const Resolution resolution = resolve(host, 0, AF_INET);
    if (resolution.addresses.empty()) {
        return {std::nullopt, resolution.error};
    }
    std::string text = dotted_ipv4(resolution.addresses.front());
    if (text.empty()) {
        return {std::nullopt, "no IPv4 address"};
    }
    return {std::move(text), {}};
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
    const std::optional<system::Address> address = loopback_any_port(ipv4);
    if (!address) {
        return {Socket{}, 0, "not an IPv4 address: " + ipv4};
    }
    const system::Address& loopback = *address;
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

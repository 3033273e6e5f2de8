#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/platform/socket.h"

namespace tavrion::net::platform {
namespace {

constexpr std::intptr_t invalid_handle = -1;

int descriptor(const Socket& socket) {
    return static_cast<int>(socket.handle());
}

std::string system_error_text(int code) {
    return std::strerror(code);
}

int poll_timeout(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count()));
}

bool make_non_blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A new non-blocking socket for one resolved address; SIGPIPE is suppressed
// per send, so a peer that resets the connection cannot end the program.
Socket open_socket(int family, int type, int protocol) {
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        return Socket{};
    }
    Socket socket(fd);
    if (!make_non_blocking(fd)) {
        return Socket{};
    }
    return socket;
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

struct Resolution {
    AddressList addresses;
    std::string error;
};

Resolution resolve(const std::string& host, unsigned short port, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (code != 0) {
        return {nullptr, code == EAI_SYSTEM ? system_error_text(errno) : gai_strerror(code)};
    }
    return {AddressList(list), {}};
}

// Empty once the socket can be written, the system's words otherwise.
std::string wait_for_writing(const Socket& socket, std::chrono::milliseconds timeout) {
    switch (wait_until_ready(socket, Direction::write, timeout)) {
        case Readiness::timed_out:
            return system_error_text(ETIMEDOUT);
        case Readiness::failed:
            return system_error_text(errno);
        case Readiness::ready:
            break;
    }
    return {};
}

// Connects one socket to one address, waiting at most `timeout`. Empty when
// connected, the system's words otherwise.
std::string connect_address(const Socket& socket, const addrinfo& address,
                            std::chrono::milliseconds timeout) {
    if (::connect(descriptor(socket), address.ai_addr, address.ai_addrlen) == 0) {
        return {};
    }
    if (errno != EINPROGRESS) {
        return system_error_text(errno);
    }
    if (std::string error = wait_for_writing(socket, timeout); !error.empty()) {
        return error;
    }
    int code = 0;
    socklen_t length = sizeof code;
    if (getsockopt(descriptor(socket), SOL_SOCKET, SO_ERROR, &code, &length) != 0) {
        return system_error_text(errno);
    }
    return code == 0 ? std::string{} : system_error_text(code);
}

}  // namespace

Socket::~Socket() {
    if (is_open()) {
        ::close(descriptor(*this));
    }
}

Socket::Socket(Socket&& other) noexcept : handle_(other.handle_) {
    other.handle_ = invalid_handle;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Socket old(handle_);
        handle_ = other.handle_;
        other.handle_ = invalid_handle;
    }
    return *this;
}

bool Socket::is_open() const {
    return handle_ != invalid_handle;
}

Connection connect_tcp(const std::string& host, unsigned short port,
                       std::chrono::milliseconds timeout) {
    Resolution resolution = resolve(host, port, AF_UNSPEC);
    if (!resolution.addresses) {
        return {Socket{}, resolution.error};
    }
    std::string error;
    for (const addrinfo* address = resolution.addresses.get(); address != nullptr;
         address = address->ai_next) {
        Socket socket = open_socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (!socket.is_open()) {
            error = system_error_text(errno);
            continue;
        }
        error = connect_address(socket, *address, timeout);
        if (error.empty()) {
            return {std::move(socket), {}};
        }
    }
    return {Socket{}, error};
}

Readiness wait_until_ready(const Socket& socket, Direction direction,
                           std::chrono::milliseconds timeout) {
    pollfd entry{};
    entry.fd = descriptor(socket);
    entry.events = direction == Direction::read ? POLLIN : POLLOUT;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int count = ::poll(&entry, 1, poll_timeout(left));
        if (count > 0) {
            return Readiness::ready;
        }
        if (count == 0) {
            return Readiness::timed_out;
        }
        if (errno != EINTR) {
            return Readiness::failed;
        }
    }
}

std::string send_all(const Socket& socket, std::string_view bytes,
                     std::chrono::milliseconds timeout) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(descriptor(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return system_error_text(errno);
        }
        if (std::string error = wait_for_writing(socket, timeout); !error.empty()) {
            return error;
        }
    }
    return {};
}

Received receive_once(const Socket& socket, std::size_t max_bytes,
                      std::chrono::milliseconds timeout) {
    switch (wait_until_ready(socket, Direction::read, timeout)) {
        case Readiness::timed_out:
            return {{}, false, true, system_error_text(ETIMEDOUT)};
        case Readiness::failed:
            return {{}, false, false, system_error_text(errno)};
        case Readiness::ready:
            break;
    }
    std::string bytes(max_bytes, '\0');
    ssize_t count = 0;
    do {
        count = ::recv(descriptor(socket), bytes.data(), bytes.size(), 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return {{}, false, false, system_error_text(errno)};
    }
    bytes.resize(static_cast<std::size_t>(count));
    return {std::move(bytes), count == 0, false, {}};
}

Ipv4Address resolve_ipv4(const std::string& host) {
    Resolution resolution = resolve(host, 0, AF_INET);
    if (!resolution.addresses) {
        return {std::nullopt, resolution.error};
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(resolution.addresses->ai_addr);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) {
        return {std::nullopt, system_error_text(errno)};
    }
    return {std::string(text), {}};
}

bool is_ipv4_literal(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool is_ipv6_literal(const std::string& text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

Listener listen_on_loopback() {
    Socket socket = open_socket(AF_INET, SOCK_STREAM, 0);
    if (!socket.is_open()) {
        return {Socket{}, 0, system_error_text(errno)};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t length = sizeof address;
    if (::bind(descriptor(socket), generic, length) != 0 || ::listen(descriptor(socket), 16) != 0 ||
        getsockname(descriptor(socket), generic, &length) != 0) {
        return {Socket{}, 0, system_error_text(errno)};
    }
    return {std::move(socket), ntohs(address.sin_port), {}};
}

Socket accept_connection(const Socket& listener, std::chrono::milliseconds timeout) {
    if (wait_until_ready(listener, Direction::read, timeout) != Readiness::ready) {
        return Socket{};
    }
    const int fd = ::accept(descriptor(listener), nullptr, nullptr);
    if (fd < 0) {
        return Socket{};
    }
    Socket connection(fd);
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || !make_non_blocking(fd)) {
        return Socket{};
    }
    return connection;
}

}  // namespace tavrion::net::platform

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#ifdef __linux__
#include <linux/tcp.h>
#endif
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <system_error>
#include <unistd.h>

#include "net/platform/socket.h"
#include "net/platform/socket_headers.h"
#include "net/platform/socket_system.h"

// POSIX sockets, which need no start-up.
namespace tavrion::net::platform::system {
namespace {

int descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Non-blocking and closed on exec; on failure the socket is closed and errno
// tells why.
std::intptr_t prepare(int fd) {
    if (fd < 0) {
        return no_handle;
    }
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return no_handle;
    }
    return fd;
}

const sockaddr* socket_address(const Address& address) {
    return reinterpret_cast<const sockaddr*>(address.bytes.data());
}

}  // namespace

int last_error() {
    return errno;
}

std::string error_text(int code) {
    return std::system_category().message(code);
}

int timed_out_error() {
    return ETIMEDOUT;
}

bool would_block(int code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS;
}

bool interrupted(int code) {
    return code == EINTR;
}

void start_sockets() {}

std::string resolver_error_text(int code) {
    return code == EAI_SYSTEM ? error_text(errno) : gai_strerror(code);
}

void close(std::intptr_t handle) {
    ::close(descriptor(handle));
}

std::intptr_t open_non_blocking(const Address& address) {
    return prepare(::socket(address.family, address.type, address.protocol));
}

int start_connect(std::intptr_t handle, const Address& address) {
    const auto length = static_cast<socklen_t>(address.bytes.size());
    return ::connect(descriptor(handle), socket_address(address), length) == 0 ? 0 : errno;
}

int connect_error(std::intptr_t handle) {
    int code = 0;
    socklen_t length = sizeof code;
    return getsockopt(descriptor(handle), SOL_SOCKET, SO_ERROR, &code, &length) == 0 ? code : errno;
}

int poll_one(std::intptr_t handle, bool for_writing, int timeout_milliseconds) {
    pollfd entry{};
    entry.fd = descriptor(handle);
    entry.events = for_writing ? POLLOUT : POLLIN;
    return ::poll(&entry, 1, timeout_milliseconds);
}

long send_some(std::intptr_t handle, const char* bytes, std::size_t size) {
    // MSG_NOSIGNAL: a peer that has gone must not end the program with SIGPIPE.
    return ::send(descriptor(handle), bytes, size, MSG_NOSIGNAL);
}

long receive_some(std::intptr_t handle, char* bytes, std::size_t size) {
    return ::recv(descriptor(handle), bytes, size, 0);
}

int listen_at(std::intptr_t handle, const Address& address, unsigned short& port) {
    sockaddr_in bound{};
    auto* generic = reinterpret_cast<sockaddr*>(&bound);
    socklen_t length = sizeof bound;
    if (::bind(descriptor(handle), socket_address(address),
               static_cast<socklen_t>(address.bytes.size())) != 0 ||
        ::listen(descriptor(handle), 16) != 0 ||
        getsockname(descriptor(handle), generic, &length) != 0) {
        return errno;
    }
    port = ntohs(bound.sin_port);
    return 0;
}

std::intptr_t accept_non_blocking(std::intptr_t listener) {
    return prepare(::accept(descriptor(listener), nullptr, nullptr));
}

}  // namespace tavrion::net::platform::system

namespace tavrion::net::platform {

void run_without_broken_pipe_signal(const std::function<void()>& work) {
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous);
    struct Restore {
        const sigset_t& broken_pipe;
        const sigset_t& previous;
        ~Restore() {
            if (sigismember(&previous, SIGPIPE) == 1) {
                return;  // blocked before; whatever is pending is the caller's
            }
            // A signal raised meanwhile by a write of this thread is taken
            // away before the old mask returns.
            sigset_t pending;
            if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
                int taken = 0;
                sigwait(&broken_pipe, &taken);
            }
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
    } restore{broken_pipe, previous};
    work();
}

std::optional<std::uint64_t> bytes_received(std::intptr_t handle) {
#ifdef __linux__
    // Linux 4.1 and later fill in tcpi_bytes_received; an older kernel's
    // shorter record leaves it out.
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(static_cast<int>(handle), IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
        return std::nullopt;
    }
    return info.tcpi_bytes_received;
#else
    static_cast<void>(handle);
    return std::nullopt;
#endif
}

}  // namespace tavrion::net::platform

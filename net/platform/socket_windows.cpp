// The received-bytes count (SIO_TCP_INFO, TCP_INFO_v0) came with Windows 10
// version 1703; MinGW's headers declare it only for that version or later.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#endif
#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>

#include "net/platform/socket.h"
#include "net/platform/socket_headers.h"
#include "net/platform/socket_system.h"
// After winsock2.h, which it builds on.
#include <mstcpip.h>

// Winsock 2. Every entry point that can be the first socket call of the
// process starts Winsock once.
namespace tavrion::net::platform::system {
namespace {

// send and recv take an int length.
constexpr std::size_t largest_transfer = 1 << 20;

SOCKET native(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

std::intptr_t own(SOCKET socket) {
    return socket == INVALID_SOCKET ? no_handle : static_cast<std::intptr_t>(socket);
}

// Non-blocking; on failure the socket is closed and last_error() tells why.
std::intptr_t prepare(SOCKET socket) {
    if (socket == INVALID_SOCKET) {
        return no_handle;
    }
    u_long on = 1;
    // FIONBIO is an unsigned code that the long parameter takes as it is.
    if (ioctlsocket(socket, static_cast<long>(FIONBIO), &on) != 0) {
        const int error = WSAGetLastError();
        closesocket(socket);
        WSASetLastError(error);
        return no_handle;
    }
    return own(socket);
}

const sockaddr* socket_address(const Address& address) {
    return reinterpret_cast<const sockaddr*>(address.bytes.data());
}

}  // namespace

int last_error() {
    return WSAGetLastError();
}

std::string error_text(int code) {
    std::array<char, 512> text{};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string message(text.data(), length);
    // System messages end with ".\r\n".
    while (!message.empty() &&
           std::string_view(". \r\n").find(message.back()) != std::string_view::npos) {
        message.pop_back();
    }
    return message.empty() ? "socket error " + std::to_string(code) : message;
}

int timed_out_error() {
    return WSAETIMEDOUT;
}

bool would_block(int code) {
    return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS;
}

bool interrupted(int code) {
    return code == WSAEINTR;
}

void start_sockets() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// getaddrinfo's codes are Winsock errors.
std::string resolver_error_text(int code) {
    return error_text(code);
}

void close(std::intptr_t handle) {
    closesocket(native(handle));
}

std::intptr_t open_non_blocking(const Address& address) {
    start_sockets();
    return prepare(WSASocketW(address.family, address.type, address.protocol, nullptr, 0,
                              WSA_FLAG_NO_HANDLE_INHERIT));
}

int start_connect(std::intptr_t handle, const Address& address) {
    const auto length = static_cast<int>(address.bytes.size());
    return ::connect(native(handle), socket_address(address), length) == 0 ? 0 : WSAGetLastError();
}

int connect_error(std::intptr_t handle) {
    int code = 0;
    int length = sizeof code;
    return getsockopt(native(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code),
                      &length) == 0
               ? code
               : WSAGetLastError();
}

int poll_one(std::intptr_t handle, bool for_writing, int timeout_milliseconds) {
    WSAPOLLFD entry{};
    entry.fd = native(handle);
    entry.events = for_writing ? POLLWRNORM : POLLRDNORM;
    return WSAPoll(&entry, 1, timeout_milliseconds);
}

long send_some(std::intptr_t handle, const char* bytes, std::size_t size) {
    return ::send(native(handle), bytes, static_cast<int>(std::min(size, largest_transfer)), 0);
}

long receive_some(std::intptr_t handle, char* bytes, std::size_t size) {
    return ::recv(native(handle), bytes, static_cast<int>(std::min(size, largest_transfer)), 0);
}

int listen_at(std::intptr_t handle, const Address& address, unsigned short& port) {
    sockaddr_in bound{};
    int length = sizeof bound;
    if (::bind(native(handle), socket_address(address), static_cast<int>(address.bytes.size())) !=
            0 ||
        ::listen(native(handle), 16) != 0 ||
        getsockname(native(handle), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        return WSAGetLastError();
    }
    port = ntohs(bound.sin_port);
    return 0;
}

std::intptr_t accept_non_blocking(std::intptr_t listener) {
    return prepare(::accept(native(listener), nullptr, nullptr));
}

}  // namespace tavrion::net::platform::system

namespace tavrion::net::platform {

// Winsock has no broken-pipe signal: a write to a peer that has gone fails.
void run_without_broken_pipe_signal(const std::function<void()>& work) {
    work();
}

// SIO_TCP_INFO came with Windows 10, version 1703; older systems refuse it.
std::optional<std::uint64_t> bytes_received(std::intptr_t handle) {
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD length = 0;
    if (WSAIoctl(system::native(handle), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info,
                 &length, nullptr, nullptr) != 0) {
        return std::nullopt;
    }
    return info.BytesIn;
}

}  // namespace tavrion::net::platform

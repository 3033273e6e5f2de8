#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The system calls under net/platform/socket.h, one thin file per platform
// (socket_posix.cpp, socket_windows.cpp); socket.cpp builds the time-outs,
// loops, error texts, name resolution and address texts on them once for all
// platforms. Handles are the system's descriptors or SOCKETs; -1 means none.
namespace tavrion::net::platform::system {

inline constexpr std::intptr_t no_handle = -1;

// The latest socket error of this thread, and its text in the system's words.
int last_error();
std::string error_text(int code);
int timed_out_error();
// The call would block: retry once the socket is ready.
bool would_block(int code);
bool interrupted(int code);

// Readies the system's sockets for a first call that opens none, such as the
// resolver's or the address parser's.
void start_sockets();
// The resolver's words for a getaddrinfo failure.
std::string resolver_error_text(int code);

// One resolved address, as the system's socket address bytes.
struct Address {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::vector<std::byte> bytes;
};

void close(std::intptr_t handle);
// A new non-blocking socket for the address, not inherited by child processes.
std::intptr_t open_non_blocking(const Address& address);
// 0 when connected at once, otherwise the error (would_block: in progress).
int start_connect(std::intptr_t handle, const Address& address);
// The outcome of a connection that was in progress.
int connect_error(std::intptr_t handle);
// > 0 ready (or failed, which the next call tells), 0 time-out, < 0 error.
int poll_one(std::intptr_t handle, bool for_writing, int timeout_milliseconds);
// Bytes moved, or -1 with last_error() set; receiving 0 means closed.
long send_some(std::intptr_t handle, const char* bytes, std::size_t size);
long receive_some(std::intptr_t handle, char* bytes, std::size_t size);

// Binds the socket to `address` and listens on it; 0, or the error. `port`
// is the port the system chose when the address names none.
int listen_at(std::intptr_t handle, const Address& address, unsigned short& port);
std::intptr_t accept_non_blocking(std::intptr_t listener);

}  // namespace tavrion::net::platform::system

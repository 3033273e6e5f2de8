#include "net/testing/test_tcp_server.h"

#include <algorithm>
#include <stdexcept>

namespace tavrion::net::testing {
namespace {

// How often waiting threads look at the stop flag.
constexpr std::chrono::milliseconds stop_check_interval{20};

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

TestConnection::TestConnection(platform::Socket socket, const std::atomic<bool>& stopping)
    : socket_(std::move(socket)), stopping_(stopping) {}

bool TestConnection::send(std::string_view bytes) {
    return socket_.is_open() && platform::send_all(socket_, bytes, std::chrono::seconds(5)).empty();
}

std::string TestConnection::receive(std::size_t max_bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (socket_.is_open() && !stopping()) {
        const auto left = left_until(deadline);
        platform::Received received =
            platform::receive_once(socket_, max_bytes, std::min(left, stop_check_interval));
        if (!received.timed_out || left.count() == 0) {
            return received.bytes;
        }
    }
    return {};
}

std::string TestConnection::receive_until(std::string_view marker,
                                          std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string bytes;
    while (bytes.find(marker) == std::string::npos && left_until(deadline).count() > 0) {
        std::string more = receive(4096, left_until(deadline));
        if (more.empty()) {
            break;
        }
        bytes += more;
    }
    return bytes;
}

bool TestConnection::pause(std::chrono::milliseconds duration) {
    const auto deadline = Clock::now() + duration;
    while (!stopping()) {
        const auto left = left_until(deadline);
        if (left.count() == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::min(left, stop_check_interval));
    }
    return false;
}

void TestConnection::close() {
    socket_ = platform::Socket{};
}

ConnectionHandler send_banner(std::string banner) {
    return [banner = std::move(banner)](TestConnection& connection) {
        connection.send(banner);
        connection.pause(std::chrono::minutes(5));
    };
}

ConnectionHandler stay_silent() {
    return [](TestConnection& connection) { connection.pause(std::chrono::minutes(5)); };
}

ConnectionHandler close_at_once() {
    return [](TestConnection& connection) { connection.close(); };
}

TestTcpServer::TestTcpServer(ConnectionHandler handler, const std::string& address)
    : handler_(std::move(handler)) {
    platform::Listener listener = platform::listen_on_loopback(address);
    if (!listener.socket.is_open()) {
        throw std::runtime_error("test TCP server: " + listener.error);
    }
    listener_ = std::move(listener.socket);
    port_ = listener.port;
    accept_thread_ = std::thread([this] { accept_loop(); });
}

TestTcpServer::~TestTcpServer() {
    stopping_ = true;
    accept_thread_.join();
    std::lock_guard lock(handlers_mutex_);
    for (std::thread& thread : handler_threads_) {
        thread.join();
    }
}

void TestTcpServer::accept_loop() {
    while (!stopping_) {
        platform::Socket socket = platform::accept_connection(listener_, stop_check_interval);
        if (!socket.is_open()) {
            continue;
        }
        ++connections_;
        std::lock_guard lock(handlers_mutex_);
        handler_threads_.emplace_back([this, socket = std::move(socket)]() mutable {
            TestConnection connection(std::move(socket), stopping_);
            handler_(connection);
        });
    }
}

}  // namespace tavrion::net::testing

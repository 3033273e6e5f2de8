#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/platform/socket.h"

// A raw TCP server on 127.0.0.1 (or another loopback address) for tests of the TCP probe and of
// clients facing hostile servers: every accepted connection runs the handler on its own thread.
//
//     TestTcpServer server(send_banner("SSH-2.0-OpenSSH_9.2\r\n"));
//     probe_tcp({.host = "127.0.0.1", .port = server.port(), .payload = "\r\n"});
//
//     TestTcpServer http([](TestConnection& connection) {
//         connection.receive(4096, std::chrono::seconds(5));   // the request
//         connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
//         connection.pause(std::chrono::seconds(30));          // then stall
//     });
//
// The server listens from construction; the destructor stops it, wakes
// handlers waiting in pause() or receive(), and joins their threads.
namespace tavrion::net::testing {

// One accepted connection, seen from the server's side.
class TestConnection {
  public:
    TestConnection(platform::Socket socket, const std::atomic<bool>& stopping);

    // Sends all bytes; false when the peer has gone.
    bool send(std::string_view bytes);
    // One read of at most `max_bytes`; empty after `timeout`, a close by the
    // peer or a stop of the server.
    std::string receive(std::size_t max_bytes, std::chrono::milliseconds timeout);
    // Reads until `marker` arrived (e.g. the blank line ending a request's
    // headers), the peer closed or `timeout` passed; everything read.
    std::string receive_until(std::string_view marker, std::chrono::milliseconds timeout);
    // Waits `duration`; false as soon as the server is stopping.
    bool pause(std::chrono::milliseconds duration);
    // Closes the connection at once.
    void close();

  private:
    bool stopping() const { return stopping_.load(); }

    platform::Socket socket_;
    const std::atomic<bool>& stopping_;
};

using ConnectionHandler = std::function<void(TestConnection&)>;

// Sends `banner` as soon as a client connects, then keeps the connection open
// until the server stops.
ConnectionHandler send_banner(std::string banner);
// Accepts and never sends anything.
ConnectionHandler stay_silent();
// Accepts and closes the connection at once.
ConnectionHandler close_at_once();

class TestTcpServer {
  public:
    explicit TestTcpServer(ConnectionHandler handler, const std::string& address = "127.0.0.1");
    ~TestTcpServer();
    TestTcpServer(const TestTcpServer&) = delete;
    TestTcpServer& operator=(const TestTcpServer&) = delete;

    unsigned short port() const { return port_; }
    // Connections accepted so far.
    std::size_t connection_count() const { return connections_.load(); }

  private:
    void accept_loop();

    ConnectionHandler handler_;
    platform::Socket listener_;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
    std::mutex handlers_mutex_;
    std::vector<std::thread> handler_threads_;
    std::thread accept_thread_;
};

}  // namespace tavrion::net::testing

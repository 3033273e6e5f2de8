#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "net/testing/test_certificates.h"

// An in-process HTTP or HTTPS server on 127.0.0.1 for tests, over httplib.
//
//     TestHttpServer server;                        // or TestHttpServer server(certificate_files);
//     server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
//         response.set_content("hello", "text/plain");
//     });
//     server.start();
//     HttpResult result = client.perform({.url = server.url("/")});
//
// Routes are added before start(); the server listens on a port chosen by the
// system and stops in its destructor. Handlers that must stall (a silent or
// trickling server) wait with pause(), which returns early when the server
// stops, so that a test never waits for a stalled handler.
namespace tavrion::net::testing {

class TestHttpServer {
  public:
    TestHttpServer();
    // HTTPS with this certificate and key.
    explicit TestHttpServer(const CertificateFiles& certificate);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    httplib::Server& routes() { return *server_; }

    // Binds `address` (any of 127.0.0.0/8 on Linux) on `port`, an ephemeral
    // one when 0, and serves on a thread; returns once the server accepts
    // connections. Throws when it cannot bind.
    void start(const std::string& address = "127.0.0.1", unsigned short port = 0);
    void stop();

    unsigned short port() const { return port_; }
    // "http://" or "https://", the host (the bound address unless given;
    // "localhost" and any "*.localhost" name reach a server on 127.0.0.1
    // through libcurl too), the port and the path.
    std::string url(std::string_view path = "/", std::string_view host = {}) const;

    // Requests the server has received so far.
    std::size_t request_count() const;

    // Waits `duration`; true when it passed, false as soon as the server is
    // stopping (the handler should then return).
    bool pause(std::chrono::milliseconds duration) const;

  private:
    std::unique_ptr<httplib::Server> server_;
    bool https_ = false;
    unsigned short port_ = 0;
    std::string address_;
    std::atomic<std::size_t> requests_{0};
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable stopping_changed_;
    bool stopping_ = false;
};

}  // namespace tavrion::net::testing

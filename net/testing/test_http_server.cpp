#include "net/testing/test_http_server.h"

#include <csignal>
#include <stdexcept>

namespace tavrion::net::testing {
namespace {

// Short keep-alive and read limits, so that a stop never waits long for an
// idle connection.
constexpr std::chrono::seconds idle_connection_limit{1};

// httplib writes TLS records with plain write calls: a client that leaves
// in the middle of a response must not end the test program.
void ignore_broken_pipe_signal() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void configure(httplib::Server& server) {
    server.set_keep_alive_timeout(idle_connection_limit.count());
    server.set_read_timeout(idle_connection_limit);
    // Headers and body go out in separate writes; without this, every
    // response waits for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
}

}  // namespace

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
    configure(*server_);
}

TestHttpServer::TestHttpServer(const CertificateFiles& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.certificate.string().c_str(),
                                                   certificate.private_key.string().c_str())),
      https_(true) {
    ignore_broken_pipe_signal();
    if (!server_->is_valid()) {
        throw std::runtime_error("test HTTPS server: cannot load " +
                                 certificate.certificate.string());
    }
    configure(*server_);
}

TestHttpServer::~TestHttpServer() {
    stop();
}

void TestHttpServer::start(const std::string& address, unsigned short wanted_port) {
    const int port = wanted_port == 0 ? server_->bind_to_any_port(address)
                     : server_->bind_to_port(address, wanted_port) ? wanted_port
                                                                   : -1;
    if (port <= 0) {
        throw std::runtime_error("test HTTP server: cannot bind " + address);
    }
    port_ = static_cast<unsigned short>(port);
    address_ = address;
    server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++requests_;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TestHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_changed_.notify_all();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string TestHttpServer::url(std::string_view path, std::string_view host) const {
    return std::string(https_ ? "https://" : "http://") +
           std::string(host.empty() ? std::string_view(address_) : host) + ":" +
           std::to_string(port_) + std::string(path);
}

std::size_t TestHttpServer::request_count() const {
    return requests_.load();
}

bool TestHttpServer::pause(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    return !stopping_changed_.wait_for(lock, duration, [this] { return stopping_; });
}

}  // namespace tavrion::net::testing

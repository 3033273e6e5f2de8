#pragma once

#include <functional>
#include <httplib.h>
#include <string>
#include <string_view>
#include <thread>

namespace tavrion::engine {

// An HTTP server on 127.0.0.1 with a port of the system's choosing, serving on
// its own thread for the life of the object. Routes are set up before it
// starts, and may use the port (for redirects to another host name).
class LocalSite {
  public:
    using Routes = std::function<void(httplib::Server& server, int port)>;

    explicit LocalSite(const Routes& routes) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        routes(server_, port_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~LocalSite() {
        // stop() only reaches a server that is already accepting.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
        server_.stop();
        thread_.join();
    }

    LocalSite(const LocalSite&) = delete;
    LocalSite& operator=(const LocalSite&) = delete;

    int port() const { return port_; }

    // "localhost" and "*.localhost" reach this server too.
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const {
        return "http://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
    }

  private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace tavrion::engine

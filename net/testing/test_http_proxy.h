#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "net/testing/test_tcp_server.h"

// A forward HTTP proxy on 127.0.0.1, as an office's proxy from the
// environment (http_proxy) would be: it takes "GET http://host:port/path"
// requests, fetches them from wherever they name and relays the answer, one
// request per connection. It records every target it was asked for.
namespace tavrion::net::testing {

class TestHttpProxy {
  public:
    TestHttpProxy();

    unsigned short port() const { return server_.port(); }
    // "http://127.0.0.1:PORT", for http_proxy.
    std::string url() const;
    // The request targets (absolute URLs) asked for so far, in order.
    std::vector<std::string> targets() const;

  private:
    void relay(TestConnection& client);

    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    TestTcpServer server_;
};

// Sets an environment variable for the lifetime of the object, and puts the
// earlier value (or its absence) back afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    bool had_value_ = false;
    std::string earlier_;
};

}  // namespace tavrion::net::testing

#include "net/testing/test_http_proxy.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "net/pinned_host.h"
#include "net/url_parts.h"

namespace tavrion::net::testing {
namespace {

constexpr std::chrono::seconds kWait{10};
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kBadGateway =
    "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

struct ProxiedRequest {
    std::string target;  // the absolute URL asked for
    std::string host;
    unsigned short port = 80;
    std::string head;  // the request to send on, in origin form
};

// "GET http://host:port/path HTTP/1.1" and its headers, rewritten for the
// origin server with a connection that closes after the answer.
std::optional<ProxiedRequest> read_request(std::string_view head) {
    const std::size_t line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const std::size_t first_space = line.find(' ');
    const std::size_t last_space = line.rfind(' ');
    if (first_space == std::string_view::npos || last_space <= first_space) {
        return std::nullopt;
    }
    ProxiedRequest request;
    request.target = std::string(line.substr(first_space + 1, last_space - first_space - 1));
    const std::optional<GenericUrlParts> parts = split_generic_url(request.target);
    if (!parts || parts->scheme != "http") {
        return std::nullopt;
    }
    const Authority authority = split_authority(parts->network_location);
    request.host = host_name(parts->network_location);
    request.port = port_number(authority.port).value_or(80);
    const std::string path = parts->path.empty() ? "/" : parts->path;
    const std::string query = parts->query.empty() ? "" : "?" + parts->query;
    request.head = std::string(line.substr(0, first_space)) + " " + path + query +
                   std::string(line.substr(last_space)) + "\r\nConnection: close";
    for (std::size_t at = line_end + 2; at < head.size();) {
        const std::size_t end = head.find("\r\n", at);
        const std::string_view header = head.substr(at, end - at);
        if (header.empty()) {
            break;
        }
        if (!header.starts_with("Proxy-") && !header.starts_with("Connection")) {
            request.head += "\r\n" + std::string(header);
        }
        at = end + 2;
    }
    request.head += std::string(kHeadEnd);
    return request;
}

}  // namespace

TestHttpProxy::TestHttpProxy() : server_([this](TestConnection& client) { relay(client); }) {}

std::string TestHttpProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

std::vector<std::string> TestHttpProxy::targets() const {
    const std::lock_guard guard(mutex_);
    return targets_;
}

void TestHttpProxy::relay(TestConnection& client) {
    const std::optional<ProxiedRequest> request =
        read_request(client.receive_until(kHeadEnd, kWait));
    if (!request) {
        client.send(kBadGateway);
        return;
    }
    {
        const std::lock_guard guard(mutex_);
        targets_.push_back(request->target);
    }
    platform::Connection origin =
        connect_to_host(request->host, request->port, kWait, std::nullopt);
    if (!origin.error.empty() || !platform::send_all(origin.socket, request->head, kWait).empty()) {
        client.send(kBadGateway);
        return;
    }
    for (;;) {
        const platform::Received received = platform::receive_once(origin.socket, kChunk, kWait);
        if (received.bytes.empty() || !client.send(received.bytes)) {
            return;
        }
    }
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)) {
    if (const char* earlier = std::getenv(name_.c_str())) {
        had_value_ = true;
        earlier_ = earlier;
    }
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (had_value_) {
        ::setenv(name_.c_str(), earlier_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace tavrion::net::testing

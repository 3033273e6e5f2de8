#include "net/tcp_probe.h"

#include "net/pinned_host.h"

namespace tavrion::net {
namespace {

// A failed step, or the stop that cut it short.
TcpProbeResult closed(const TcpProbeRequest& request, std::string error) {
    if (request.stop.raised()) {
        return {false, {}, std::string(kStoppedError), true};
    }
    return {false, {}, std::move(error)};
}

}  // namespace

TcpProbeResult probe_tcp(const TcpProbeRequest& request) {
    platform::Connection connection = connect_to_host(
        request.host, request.port, request.connect_timeout, request.pinned_host, request.stop);
    if (!connection.socket.is_open()) {
        return closed(request, std::move(connection.error));
    }
    if (std::string error = platform::send_all(connection.socket, request.payload,
                                               request.read_timeout, request.stop);
        !error.empty()) {
        return closed(request, std::move(error));
    }
    platform::Received received = platform::receive_once(connection.socket, request.max_read,
                                                         request.read_timeout, request.stop);
    if (received.bytes.empty()) {
        return closed(request, received.closed ? "the peer closed the connection without answering"
                                               : std::move(received.error));
    }
    return {true, std::move(received.bytes), {}};
}

}  // namespace tavrion::net

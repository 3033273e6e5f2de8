#include "net/tcp_probe.h"

#include "net/pinned_host.h"

namespace tavrion::net {

TcpProbeResult probe_tcp(const TcpProbeRequest& request) {
    platform::Connection connection =
        connect_to_host(request.host, request.port, request.connect_timeout, request.pinned_host);
    if (!connection.socket.is_open()) {
        return {false, {}, connection.error};
    }
    if (std::string error =
            platform::send_all(connection.socket, request.payload, request.read_timeout);
        !error.empty()) {
        return {false, {}, error};
    }
    platform::Received received =
        platform::receive_once(connection.socket, request.max_read, request.read_timeout);
    if (received.bytes.empty()) {
        return {
            false,
            {},
            received.closed ? "the peer closed the connection without answering" : received.error};
    }
    return {true, std::move(received.bytes), {}};
}

}  // namespace tavrion::net

#include "net/testing/dropping_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrion::net::testing {
namespace {

// A backlog of 0 leaves room for one connection; these fill it for sure.
constexpr int kQueueFillers = 3;

sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

DroppingPort::DroppingPort() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener_ >= 0) {
            ::close(listener_);
        }
        throw std::runtime_error("no listener for a dropping port");
    }
    port_ = ntohs(address.sin_port);
    for (int filler = 0; filler < kQueueFillers; ++filler) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopback(port_);
        ::connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        fillers_.push_back(client);
    }
}

DroppingPort::~DroppingPort() {
    for (const int client : fillers_) {
        ::close(client);
    }
    ::close(listener_);
}

}  // namespace tavrion::net::testing

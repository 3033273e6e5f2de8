#pragma once

// Ports of a host that drops packets, for the benchmarks of waits on the
// network. Loopback never drops packets by itself, but a listener whose
// accept queue is full does: Linux then drops each new SYN, as a firewall's
// DROP rule would, and the client's connect runs into its time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tavrion::bench {

inline constexpr int kQueueFillers = 3;

inline sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port on 127.0.0.1 that takes no new connection and answers no SYN.
class DroppingPort {
  public:
    DroppingPort() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no listener");
        }
        port_ = ntohs(address.sin_port);
        for (int filler = 0; filler < kQueueFillers; ++filler) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            const sockaddr_in target = loopback(port_);
            ::connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof target);
            fillers_.push_back(client);
        }
    }
    ~DroppingPort() {
        for (const int client : fillers_) {
            ::close(client);
        }
        ::close(listener_);
    }
    DroppingPort(const DroppingPort&) = delete;
    DroppingPort& operator=(const DroppingPort&) = delete;

    unsigned short port() const { return port_; }

  private:
    int listener_;
    unsigned short port_ = 0;
    std::vector<int> fillers_;
};

// A port that was open a moment ago and refuses connections now.
inline unsigned short refusing_port() {
    const DroppingPort gone;
    return gone.port();
}

}  // namespace tavrion::bench

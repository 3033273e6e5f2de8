#pragma once

#include <vector>

// A port of a host that drops packets, for tests and benchmarks of waits on
// the network. Loopback never drops packets by itself, but a listener whose
// accept queue is full does: Linux then drops each new SYN, as a firewall's
// DROP rule would, and the client's connect runs into its time-out.
//
//     const DroppingPort silent;
//     probe_tcp({.host = "127.0.0.1", .port = silent.port(), ...});  // waits
namespace tavrion::net::testing {

// A port on 127.0.0.1 that takes no new connection and answers no SYN.
class DroppingPort {
  public:
    DroppingPort();
    ~DroppingPort();
    DroppingPort(const DroppingPort&) = delete;
    DroppingPort& operator=(const DroppingPort&) = delete;

    unsigned short port() const { return port_; }

  private:
    int listener_;
    unsigned short port_ = 0;
    std::vector<int> fillers_;  // the connections that fill the queue
};

}  // namespace tavrion::net::testing

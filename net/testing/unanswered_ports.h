#pragma once

#include <vector>

#include "net/testing/dropping_port.h"
#include "net/testing/test_tcp_server.h"

// The two ways a port on 127.0.0.1 keeps a client waiting until its
// time-out: it drops the SYN, so the connection waits, or it accepts and
// never sends a byte, so the read or the TLS handshake waits.
//
//     const UnansweredPorts unanswered;
//     for (const UnansweredPorts::Port& row : unanswered.ports()) ...
namespace tavrion::net::testing {

class UnansweredPorts {
  public:
    struct Port {
        const char* wait;  // what the client waits for there
        unsigned short port;
    };

    UnansweredPorts();

    std::vector<Port> ports() const;

  private:
    DroppingPort dropping_;
    TestTcpServer silent_;
};

}  // namespace tavrion::net::testing

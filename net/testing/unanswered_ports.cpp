#include "net/testing/unanswered_ports.h"

namespace tavrion::net::testing {

UnansweredPorts::UnansweredPorts() : silent_(stay_silent()) {}

std::vector<UnansweredPorts::Port> UnansweredPorts::ports() const {
    return {{"a connection to a port that drops the SYN", dropping_.port()},
            {"a server that accepts and never answers", silent_.port()}};
}

}  // namespace tavrion::net::testing

// The deep checks of a host whose administrative ports drop packets: every
// connect waits its whole time-out. Goal: the whole stage within one connect
// time-out (0.8 s) plus 0.2 s, since the probes wait at the same time.
//
// Loopback never drops packets by itself, but a listener whose accept queue
// is full does: Linux then drops each new SYN, as a firewall's DROP rule
// would, and the client's connect runs into its time-out.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "scanner/checks/deep_security_check.h"

namespace {

using tavrion::scanner::DeepCheckOptions;
using tavrion::scanner::DeepSecurityCheck;

constexpr int kAdminPorts = 5;
constexpr int kQueueFillers = 3;

sockaddr_in loopback(unsigned short port) {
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
unsigned short refusing_port() {
    const DroppingPort gone;
    return gone.port();
}

void BM_DeepChecksWithDroppingAdminPorts(benchmark::State& state) {
    const std::vector<DroppingPort> ports(kAdminPorts);
    const unsigned short refusing = refusing_port();
    DeepCheckOptions options;
    options.target_ports.clear();
    for (const DroppingPort& port : ports) {
        options.target_ports.push_back(port.port());
    }
    options.tls_port = refusing;
    const std::string url = "http://127.0.0.1:" + std::to_string(refusing) + "/";
    for (auto _ : state) {
        DeepSecurityCheck check(
            url, "127.0.0.1", [](const std::string&) {}, options);
        benchmark::DoNotOptimize(check.execute_all_checks());
    }
}
BENCHMARK(BM_DeepChecksWithDroppingAdminPorts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

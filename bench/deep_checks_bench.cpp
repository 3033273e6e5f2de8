// The deep checks of a host whose administrative ports drop packets: every
// connect waits its whole time-out. Goal: the whole stage within one connect
// time-out (0.8 s) plus 0.2 s, since the probes wait at the same time.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/dropping_port.h"
#include "scanner/checks/deep_security_check.h"

namespace {

using tavrion::net::testing::closed_port;
using tavrion::net::testing::DroppingPort;
using tavrion::scanner::DeepCheckOptions;
using tavrion::scanner::DeepSecurityCheck;

constexpr int kAdminPorts = 5;

void BM_DeepChecksWithDroppingAdminPorts(benchmark::State& state) {
    const std::vector<DroppingPort> ports(kAdminPorts);
    const unsigned short refusing = closed_port();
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

// A whole scan of a host that drops packets on every port but its web
// server's: both TLS probes (section 3's handshake test and the certificate
// age) and the administrative ports wait their whole time-outs. Goal: the
// verdict in about one TLS time-out (3 s), since the certificate probe and
// the other deep probes start with section 3 and wait while its own TLS test
// does; one after the other, the TLS waits alone took 6 s.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "net/testing/dropping_port.h"
#include "net/testing/test_http_server.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "storage/json_document.h"

namespace {

using namespace tavrion;
using net::testing::DroppingPort;

constexpr int kAdminPorts = 5;

scanner::ScanSink silent_sink() {
    return {.log = [](const std::string&) {},
            .set_status = [](const std::string&) {},
            .set_progress = [](int) {},
            .finish_scan = [](scanner::Points, const scanner::Findings&, const std::string&) {},
            .report_unreachable = [](const std::string&) {},
            .end_without_result = [] {},
            .connected_to = {}};
}

void BM_ScanOfAHostThatDropsAllButItsWebServer(benchmark::State& state) {
    net::testing::TestHttpServer site;
    site.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>Benvenuti.</body></html>", "text/html");
    });
    site.start();
    const DroppingPort tls;
    const std::vector<DroppingPort> admin_ports(kAdminPorts);

    const scanner::ScanConfiguration configuration(storage::Json::object(), storage::Json::array());
    const scanner::OSINTIntelligenceDB osint_db(storage::Json::object());
    scanner::DeepCheckOptions deep;
    deep.tls_port = tls.port();
    deep.target_ports.clear();
    for (const DroppingPort& port : admin_ports) {
        deep.target_ports.push_back(port.port());
    }
    const scanner::ScanEnvironment environment{.configuration = configuration,
                                               .osint_db = osint_db,
                                               .reputation_cache = nullptr,
                                               .http = {},
                                               .tls = {},
                                               .tls_port = tls.port(),
                                               .deep = deep,
                                               .pacing = scanner::kNoPacing,
                                               .pause = {}};
    const scanner::ScanSink sink = silent_sink();
    const std::string url = site.url("/");
    for (auto _ : state) {
        scanner::run_scan(url, environment, sink);
    }
}
BENCHMARK(BM_ScanOfAHostThatDropsAllButItsWebServer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// How long a wait on the network goes on after its stop signal is raised:
// a TCP probe connecting to a port that drops the SYN, a TLS handshake that
// the server never answers, a name look-up that hangs, and a whole scan
// stopped while its deep checks wait. Each iteration's time is the time from
// the raise to the return. Goal: within one slice (50 ms) plus a few
// milliseconds at worst (half a slice on average), where the time-outs of
// these waits are seconds.
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

#include "net/host_lookup.h"
#include "net/tcp_probe.h"
#include "net/testing/closed_port.h"
#include "net/testing/delayed_stop.h"
#include "net/testing/dropping_port.h"
#include "net/testing/hanging_resolver.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "net/tls_probe.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "storage/json_document.h"

namespace {

using namespace std::chrono_literals;
using namespace tavrion;
using net::testing::DelayedStop;

// Long enough for the wait to have begun; later by a varying part of a
// slice, so that the raise meets every point of a slice.
constexpr auto kRaiseAfter = 20ms;
constexpr int kRaiseSpreadSteps = 10;

std::chrono::milliseconds raise_delay(int& iteration) {
    const int step = iteration++ % kRaiseSpreadSteps;
    return kRaiseAfter + step * net::kStopCheckInterval / kRaiseSpreadSteps;
}

void record(benchmark::State& state, const DelayedStop& stop) {
    state.SetIterationTime(std::chrono::duration<double>(stop.since_raised()).count());
}

void BM_StopOfATcpProbeConnecting(benchmark::State& state) {
    const net::testing::DroppingPort dropping;
    int iteration = 0;
    for (auto _ : state) {
        const DelayedStop stop(raise_delay(iteration));
        benchmark::DoNotOptimize(net::probe_tcp({.host = "127.0.0.1",
                                                 .port = dropping.port(),
                                                 .connect_timeout = 10s,
                                                 .stop = stop.signal()}));
        record(state, stop);
    }
}
BENCHMARK(BM_StopOfATcpProbeConnecting)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StopOfATlsHandshake(benchmark::State& state) {
    const net::testing::TestTcpServer silent(net::testing::stay_silent());
    int iteration = 0;
    for (auto _ : state) {
        const DelayedStop stop(raise_delay(iteration));
        benchmark::DoNotOptimize(
            net::TlsProbe({.stop = stop.signal()}).inspect("127.0.0.1", silent.port(), 10s));
        record(state, stop);
    }
}
BENCHMARK(BM_StopOfATlsHandshake)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StopOfAHangingLookUp(benchmark::State& state) {
    const net::testing::HangingResolver hanging;
    int iteration = 0;
    for (auto _ : state) {
        const DelayedStop stop(raise_delay(iteration));
        benchmark::DoNotOptimize(
            net::resolve_within(hanging.resolver(), "hanging.example", 10s, stop.signal()));
        record(state, stop);
    }
    hanging.release();
}
BENCHMARK(BM_StopOfAHangingLookUp)->Unit(benchmark::kMillisecond)->UseManualTime();

scanner::ScanSink sink_raising_at_deep_checks(DelayedStop& stop) {
    return {.log =
                [&stop](const std::string& line) {
                    if (line.starts_with("\n--- 7.")) {
                        stop.raise();
                    }
                },
            .set_status = [](const std::string&) {},
            .set_progress = [](int) {},
            .finish_scan = [](scanner::Points, const scanner::Findings&, const std::string&) {},
            .report_unreachable = [](const std::string&) {},
            .end_without_result = [] {},
            .connected_to = {},
            .end_cancelled = [] {}};
}

// The scan waits on a certificate probe whose server never answers and on
// administrative ports that drop the SYN when the stop comes.
void BM_StopOfAScanInItsDeepChecks(benchmark::State& state) {
    net::testing::TestHttpServer site;
    site.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>Benvenuti.</body></html>", "text/html");
    });
    site.start();
    const net::testing::TestTcpServer silent(net::testing::stay_silent());
    const net::testing::DroppingPort dropping;
    const scanner::ScanConfiguration configuration(storage::Json::object(), storage::Json::array());
    const scanner::OSINTIntelligenceDB osint_db(storage::Json::object());
    scanner::DeepCheckOptions deep;
    deep.tls_port = silent.port();
    deep.target_ports = {dropping.port()};
    scanner::ScanEnvironment environment{.configuration = configuration,
                                         .osint_db = osint_db,
                                         .reputation_cache = nullptr,
                                         .http = {},
                                         .tls = {},
                                         .tls_port = net::testing::closed_port(),
                                         .deep = deep,
                                         .pacing = scanner::kNoPacing,
                                         .pause = {}};
    const std::string url = site.url("/");
    for (auto _ : state) {
        DelayedStop stop(1min);
        environment.stop = stop.flag();
        scanner::run_scan(url, environment, sink_raising_at_deep_checks(stop));
        record(state, stop);
    }
}
BENCHMARK(BM_StopOfAScanInItsDeepChecks)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

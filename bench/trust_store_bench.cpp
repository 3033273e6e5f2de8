// CPU per loopback TLS probe and per https request, with the roots read per
// connection (a CA bundle file named by the caller) against the process's
// shared system roots, at 1 and 16 threads. Both root sets hold the system's
// certificates plus the test authority that signs the loopback server's.
// The CPU is the whole process's, the in-process server's share included.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <openssl/x509.h>
#include <sys/resource.h>

#include "net/http_client.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/tls_probe.h"

namespace {

using namespace std::chrono_literals;
using tavrion::net::testing::TemporaryFolder;
using tavrion::net::testing::TestCertificateAuthority;
using tavrion::net::testing::TestHttpServer;

constexpr auto kTimeout = 10s;

// The system's bundle with the test authority appended, named by
// SSL_CERT_FILE before anything reads the system's roots.
struct LoopbackServer {
    LoopbackServer()
        : authority(folder.path(), "bench", {{"CN", "Bench Root"}}),
          server(authority.issue("server", {})) {
        std::ofstream out(bundle, std::ios::binary);
        out << std::ifstream(X509_get_default_cert_file(), std::ios::binary).rdbuf()
            << std::ifstream(authority.certificate_file(), std::ios::binary).rdbuf();
        out.close();
        setenv("SSL_CERT_FILE", bundle.string().c_str(), 1);
        server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        server.start();
    }
    TemporaryFolder folder;
    std::filesystem::path bundle = folder / "bundle.pem";
    TestCertificateAuthority authority;
    TestHttpServer server;
};

LoopbackServer& loopback() {
    static LoopbackServer instance;
    return instance;
}

std::optional<std::filesystem::path> roots_for(const benchmark::State& state) {
    if (state.range(0) == 0) {
        return loopback().bundle;
    }
    return std::nullopt;
}

double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The threads start and end their loops together; the first one measures
// the process's CPU time over all of them.
class ProcessCpu {
  public:
    explicit ProcessCpu(const benchmark::State& state)
        : measures_(state.thread_index() == 0), start_(measures_ ? process_cpu_ms() : 0) {}

    void report(benchmark::State& state) const {
        state.SetLabel(state.range(0) == 0 ? "bundle read per connection" : "shared system roots");
        if (measures_) {
            const double operations = static_cast<double>(state.iterations() * state.threads());
            state.counters["cpu_ms_per_op"] = (process_cpu_ms() - start_) / operations;
        }
    }

  private:
    bool measures_;
    double start_;
};

void TlsProbe(benchmark::State& state) {
    const tavrion::net::TlsProbe probe({.ca_bundle = roots_for(state)});
    const unsigned short port = loopback().server.port();
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        const auto result = probe.inspect("127.0.0.1", port, kTimeout);
        if (!result.certificate) {
            state.SkipWithError(result.error.c_str());
            break;
        }
    }
    cpu.report(state);
}

void HttpsRequest(benchmark::State& state) {
    const tavrion::net::HttpClient client({.ca_bundle = roots_for(state)});
    tavrion::net::HttpRequest request;
    request.url = loopback().server.url("/");
    request.connect_timeout = kTimeout;
    request.wait_timeout = kTimeout;
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        const auto result = client.perform(request);
        if (!result.succeeded()) {
            state.SkipWithError(result.error.c_str());
            break;
        }
    }
    cpu.report(state);
}

void threads(benchmark::internal::Benchmark* bench) {
    bench->DenseRange(0, 1)->Threads(1)->Threads(16)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(TlsProbe)->Apply(threads);
BENCHMARK(HttpsRequest)->Apply(threads);

}  // namespace

BENCHMARK_MAIN();

// The system's roots are read once per process, so these tests have a
// program of their own: before any test runs, SSL_CERT_FILE names a test
// authority as the system's only root.
#include "net/trust_store.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "net/http_client.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/tls_probe.h"

namespace tavrion::net {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryFolder;
using testing::TestCertificateAuthority;
using testing::TestHttpServer;

constexpr auto kTimeout = 5s;

void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

class SystemRoots : public ::testing::Environment {
  public:
    void SetUp() override {
        authority_ = std::make_unique<TestCertificateAuthority>(
            folder_.path(), "system", std::vector<NameAttribute>{{"CN", "System Test Root"}});
        set_environment("SSL_CERT_FILE", authority_->certificate_file().string());
        set_environment("SSL_CERT_DIR", (folder_ / "no-folder").string());
    }
    const TestCertificateAuthority& authority() const { return *authority_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

  private:
    TemporaryFolder folder_;
    std::unique_ptr<TestCertificateAuthority> authority_;
};

// GoogleTest owns it and sets it up before the first test.
SystemRoots* const kSystemRoots = [] {
    auto* roots = new SystemRoots;
    ::testing::AddGlobalTestEnvironment(roots);
    return roots;
}();

bool probe_verifies(const TestHttpServer& server) {
    return TlsProbe().inspect("localhost", server.port(), kTimeout).certificate.has_value();
}

bool request_verifies(const TestHttpServer& server) {
    HttpRequest request;
    request.url = server.url("/", "localhost");
    request.connect_timeout = kTimeout;
    request.wait_timeout = kTimeout;
    return HttpClient().perform(request).succeeded();
}

TEST(TrustStoreTest, ProbesAndRequestsWithoutABundleVerifyAgainstTheSystemsRoots) {
    struct Case {
        std::string name;
        testing::CertificateFiles certificate;
        bool trusted;
    };
    const std::vector<Case> cases{
        {"signed by the system's root", kSystemRoots->authority().issue("signed", {}), true},
        {"self-signed", testing::make_self_signed(kSystemRoots->folder(), "self", {}), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestHttpServer server(row.certificate);
        server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        server.start();
        EXPECT_EQ(probe_verifies(server), row.trusted);
        EXPECT_EQ(request_verifies(server), row.trusted);
    }
}

// The first use of the store comes from many threads at once.
TEST(TrustStoreTest, ConcurrentFirstUsesAllVerify) {
    TestHttpServer server(kSystemRoots->authority().issue("concurrent", {}));
    server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.start();
    constexpr int kThreads = 8;
    std::vector<int> verified(static_cast<std::size_t>(kThreads), 0);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                verified[static_cast<std::size_t>(i)] =
                    (i % 2 == 0 ? probe_verifies(server) : request_verifies(server)) ? 1 : 0;
            });
        }
    }
    EXPECT_EQ(std::vector<int>(static_cast<std::size_t>(kThreads), 1), verified);
}

}  // namespace
}  // namespace tavrion::net

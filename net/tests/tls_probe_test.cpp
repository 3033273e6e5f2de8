#include "net/tls_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/testing/delayed_stop.h"
#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"
#include "net/testing/unanswered_ports.h"

namespace tavrion::net {
namespace {

using namespace std::chrono_literals;
using testing::CertificateFiles;
using testing::CertificateRequest;
using testing::days_ago;
using testing::DelayedStop;
using testing::TemporaryFolder;
using testing::TestCertificateAuthority;
using testing::TestHttpServer;
using testing::TestTcpServer;

constexpr auto probe_timeout = 5s;

class TlsProbeTest : public ::testing::Test {
  protected:
    TlsProbeTest()
        : trusted_(folder_.path(), "trusted", {{"C", "US"}, {"O", "Let's Encrypt"}, {"CN", "R3"}}),
          unknown_(folder_.path(), "unknown",
                   {{"O", "Ufficio Certificati Ünico"}, {"CN", "Nobody Root"}}),
          probe_({.ca_bundle =
                      testing::write_ca_bundle(folder_ / "bundle.pem", {&trusted_, &unknown_})}) {}

    // Serves `certificate` over HTTPS and probes it as `host`.
    TlsProbeResult probe_server(const CertificateFiles& certificate,
                                const std::string& host = "localhost") const {
        TestHttpServer server(certificate);
        server.start();
        return probe_.inspect(host, server.port(), probe_timeout);
    }

    TemporaryFolder folder_;
    TestCertificateAuthority trusted_;
    TestCertificateAuthority unknown_;
    TlsProbe probe_;
};

std::int64_t whole_days_since(std::chrono::system_clock::time_point instant) {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() - instant)
        .count();
}

TEST_F(TlsProbeTest, GivesEveryIssuerAttributeAndTheValidityStart) {
    struct Case {
        const TestCertificateAuthority* issuer;
        int age_days;
    };
    for (const Case& row : std::vector<Case>{{&trusted_, 10}, {&trusted_, 31}, {&unknown_, 10}}) {
        SCOPED_TRACE(row.issuer->name().back().value + " " + std::to_string(row.age_days));
        const auto not_before = days_ago(row.age_days);
        const TlsProbeResult result =
            probe_server(row.issuer->issue("server", {.not_before = not_before}));
        ASSERT_TRUE(result.certificate) << result.error;
        const std::vector<NameAttribute>& issuer = result.certificate->issuer;
        ASSERT_EQ(issuer.size(), row.issuer->name().size());
        for (std::size_t i = 0; i < issuer.size(); ++i) {
            EXPECT_EQ(issuer[i].type, row.issuer->name()[i].type);
            EXPECT_EQ(issuer[i].value, row.issuer->name()[i].value);
        }
        ASSERT_TRUE(result.certificate->not_before);
        // Certificates keep whole seconds.
        EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(*result.certificate->not_before),
                  std::chrono::floor<std::chrono::seconds>(not_before));
        EXPECT_EQ(whole_days_since(*result.certificate->not_before), row.age_days);
    }
}

TEST_F(TlsProbeTest, ChecksAnAddressAgainstTheCertificatesAddresses) {
    const TlsProbeResult result = probe_server(trusted_.issue("server", {}), "127.0.0.1");
    EXPECT_TRUE(result.certificate) << result.error;
}

TEST_F(TlsProbeTest, FailsWithTheVerificationsOwnWords) {
    struct Case {
        const char* name;
        CertificateFiles certificate;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"expired",
         trusted_.issue("expired", {.not_before = days_ago(60), .not_after = days_ago(1)}),
         "certificate has expired"},
        {"self-signed", testing::make_self_signed(folder_.path(), "self", {}),
         "self-signed certificate"},
        {"name mismatch",
         trusted_.issue("other", {.subject = {{"CN", "other.example"}},
                                  .dns_names = {"other.example"},
                                  .ip_addresses = {}}),
         "hostname mismatch"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TlsProbeResult result = probe_server(row.certificate);
        EXPECT_FALSE(result.certificate);
        EXPECT_EQ(result.error, row.error);
    }
}

TEST_F(TlsProbeTest, TrustsOnlyTheSystemRootsWithoutABundle) {
    TestHttpServer server(trusted_.issue("server", {}));
    server.start();
    const TlsProbeResult result = TlsProbe().inspect("localhost", server.port(), probe_timeout);
    EXPECT_FALSE(result.certificate);
    EXPECT_EQ(result.error, "unable to get local issuer certificate");
}

TEST_F(TlsProbeTest, FailsOnServersThatDoNotSpeakTls) {
    struct Case {
        const char* name;
        testing::ConnectionHandler handler;
        std::vector<std::string> errors;  // any of them
    };
    const std::vector<Case> cases = {
        {"silent", testing::stay_silent(), {"the TLS handshake timed out"}},
        // Whether the close arrives as an end of file or as a reset of the
        // connection depends on the moment the client's hello arrives.
        {"closes at once",
         testing::close_at_once(),
         {"unexpected eof while reading", "Connection reset by peer"}},
        {"plain text", testing::send_banner("220 ftp ready\r\n"), {"wrong version number"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestTcpServer server(row.handler);
        const TlsProbeResult result = probe_.inspect("localhost", server.port(), 300ms);
        EXPECT_FALSE(result.certificate);
        EXPECT_THAT(result.error, ::testing::AnyOfArray(row.errors));
    }
}

TEST_F(TlsProbeTest, FailsWhenNothingListens) {
    TestTcpServer server(testing::close_at_once());
    const TlsProbeResult refused = probe_.inspect("127.0.0.2", server.port(), probe_timeout);
    EXPECT_FALSE(refused.certificate);
    EXPECT_EQ(refused.error, "Connection refused");
}

// A stop during the connection or during a handshake that the server never
// answers ends the probe long before its time-outs (5 s for each, up to 20 s
// for the handshake).
TEST_F(TlsProbeTest, AStopEndsTheConnectionAndTheHandshake) {
    const testing::UnansweredPorts unanswered;
    for (const testing::UnansweredPorts::Port& row : unanswered.ports()) {
        SCOPED_TRACE(row.wait);
        const DelayedStop stop(200ms);
        const TlsProbeResult result =
            TlsProbe({.ca_bundle = trusted_.certificate_file(), .stop = stop.signal()})
                .inspect("localhost", row.port, probe_timeout);
        EXPECT_TRUE(result.stopped);
        EXPECT_FALSE(result.certificate);
        EXPECT_EQ(result.error, kStoppedError);
        EXPECT_LT(stop.since_raised(), 2s);
    }
}

}  // namespace
}  // namespace tavrion::net

#include "net/tcp_probe.h"

#include <gtest/gtest.h>

#include "net/ipv4_lookup.h"
#include "net/testing/delayed_stop.h"
#include "net/testing/test_tcp_server.h"
#include "net/testing/unanswered_ports.h"

namespace tavrion::net {
namespace {

using namespace std::chrono_literals;
using testing::DelayedStop;
using testing::TestConnection;
using testing::TestTcpServer;

TcpProbeRequest probe_of(const TestTcpServer& server) {
    return {.host = "127.0.0.1",
            .port = server.port(),
            .connect_timeout = 2s,
            .payload = "\r\n",
            .read_timeout = 300ms,
            .max_read = 1024};
}

TEST(TcpProbe, IsOpenOnlyWhenTheOneReadGivesBytes) {
    struct Case {
        const char* name;
        testing::ConnectionHandler handler;
        bool open;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"banner", testing::send_banner("SSH-2.0-OpenSSH_9.2\r\n"), true,
         "SSH-2.0-OpenSSH_9.2\r\n"},
        {"silent", testing::stay_silent(), false, ""},
        {"closes at once", testing::close_at_once(), false, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestTcpServer server(row.handler);
        const TcpProbeResult result = probe_tcp(probe_of(server));
        EXPECT_EQ(result.open, row.open) << result.error;
        EXPECT_EQ(result.answer, row.answer);
        EXPECT_EQ(result.error.empty(), row.open);
    }
}

TEST(TcpProbe, SendsThePayloadAndReadsAtMostTheLimit) {
    TestTcpServer server([](TestConnection& connection) {
        const std::string received = connection.receive(16, 5s);
        connection.send("got " + std::to_string(received.size()) + " bytes: " + received);
        connection.pause(30s);
    });
    TcpProbeRequest request = probe_of(server);
    request.max_read = 10;
    const TcpProbeResult result = probe_tcp(request);
    EXPECT_TRUE(result.open) << result.error;
    EXPECT_EQ(result.answer, "got 2 byte");
}

TEST(TcpProbe, ClosedWhenNothingListens) {
    TestTcpServer server(testing::close_at_once());
    TcpProbeRequest refused = probe_of(server);
    refused.host = "127.0.0.2";
    const TcpProbeResult result = probe_tcp(refused);
    EXPECT_FALSE(result.open);
    EXPECT_EQ(result.error, "Connection refused");
}

// A text with a port or a user part in it names no host (the scanner hands
// the probes the host alone); it must fail before the resolver sends it to a
// name server.
TEST(TcpProbe, RefusesTextsThatCannotNameAHost) {
    TestTcpServer server(testing::send_banner("SSH-2.0-test\r\n"));
    using namespace std::string_literals;
    for (const std::string& host : {"127.0.0.1:8080"s, "user@localhost"s, "localhost/x"s,
                                    "local host"s, ""s, "127.0.0.1\0.example"s}) {
        SCOPED_TRACE(host);
        TcpProbeRequest request = probe_of(server);
        request.host = host;
        const TcpProbeResult result = probe_tcp(request);
        EXPECT_FALSE(result.open);
        EXPECT_EQ(result.error, "not a host name: " + host);
    }
    TcpProbeRequest literal = probe_of(server);
    literal.host = "127.0.0.1";
    EXPECT_TRUE(probe_tcp(literal).open);
}

// "Annulla" in the middle of a probe: whatever the probe waits for, it ends
// soon after the stop, long before its time-outs, and says it was stopped
// rather than that the port is closed.
TEST(TcpProbe, AStopEndsTheWaitAndTheProbeSaysSo) {
    const testing::UnansweredPorts unanswered;
    for (const testing::UnansweredPorts::Port& row : unanswered.ports()) {
        SCOPED_TRACE(row.wait);
        const DelayedStop stop(200ms);
        const TcpProbeResult result = probe_tcp({.host = "127.0.0.1",
                                                 .port = row.port,
                                                 .connect_timeout = 5s,
                                                 .payload = "\r\n",
                                                 .read_timeout = 5s,
                                                 .stop = stop.signal()});
        EXPECT_TRUE(result.stopped);
        EXPECT_FALSE(result.open);
        EXPECT_EQ(result.error, kStoppedError);
        EXPECT_LT(stop.since_raised(), 2s);
    }
}

TEST(Ipv4Lookup, ResolvesNamesAndKeepsDottedAddresses) {
    struct Case {
        std::string host;
        std::optional<std::string> address;
    };
    for (const Case& row : std::vector<Case>{
             {"localhost", "127.0.0.1"},
             {"192.168.1.20", "192.168.1.20"},
             {"10.0.0.1", "10.0.0.1"},
             {"localhost:8080", std::nullopt},
             {"localhost/path", std::nullopt},
             {"::1", std::nullopt},
             {"", std::nullopt},
             {std::string("127.0.0.1\0.example", 19), std::nullopt},
         }) {
        SCOPED_TRACE(row.host);
        const Ipv4Lookup lookup = lookup_ipv4(row.host, 5s);
        EXPECT_EQ(lookup.address, row.address);
        EXPECT_EQ(lookup.error.empty(), row.address.has_value()) << lookup.error;
    }
}

}  // namespace
}  // namespace tavrion::net

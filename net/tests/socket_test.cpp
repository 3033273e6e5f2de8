#include "net/platform/socket.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace tavrion::net::platform {
namespace {

#ifdef SIGPIPE
// OpenSSL writes with plain write calls; a peer that leaves mid-handshake
// raises SIGPIPE, which must not end the scanner.
TEST(BrokenPipeSignal, RaisedDuringTheWorkDoesNotEndTheProgram) {
    bool ran = false;
    run_without_broken_pipe_signal([&] {
        std::raise(SIGPIPE);
        ran = true;
    });
    EXPECT_TRUE(ran);
}
#endif

#ifdef __linux__
// The HTTP client's per-wait clock relies on this count seeing bytes that
// have arrived but that nobody has read yet.
TEST(BytesReceived, CountsArrivedBytesBeforeTheyAreRead) {
    using namespace std::chrono_literals;
    Listener listener = listen_on_loopback();
    ASSERT_TRUE(listener.socket.is_open()) << listener.error;
    Connection client = connect_tcp(*parse_ip_address("127.0.0.1"), listener.port, 5s);
    ASSERT_TRUE(client.socket.is_open()) << client.error;
    const Socket server = accept_connection(listener.socket, 5s);
    ASSERT_TRUE(server.is_open());
    EXPECT_EQ(bytes_received(client.socket.handle()), 0U);

    ASSERT_EQ(send_all(server, "HTTP/1.1 2", 5s), "");
    ASSERT_EQ(wait_until_ready(client.socket, Direction::read, 5s), Readiness::ready);
    EXPECT_EQ(bytes_received(client.socket.handle()), 10U);
    EXPECT_EQ(receive_once(client.socket, 64, 1s).bytes, "HTTP/1.1 2");
    EXPECT_EQ(bytes_received(client.socket.handle()), 10U);
}
#endif

TEST(BytesReceived, IsUnknownForAHandleThatIsNoConnection) {
    EXPECT_EQ(bytes_received(-1), std::nullopt);
}

}  // namespace
}  // namespace tavrion::net::platform

#include "net/platform/socket.h"

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
}  // namespace tavrion::net::platform

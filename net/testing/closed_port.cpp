#include "net/testing/closed_port.h"

#include "net/testing/test_http_server.h"

namespace tavrion::net::testing {

unsigned short closed_port() {
    TestHttpServer server;
    server.start();
    return server.port();  // closed again once the server is gone
}

}  // namespace tavrion::net::testing

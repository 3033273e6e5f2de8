#include <gtest/gtest.h>

#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "net/testing/test_tcp_server.h"

namespace tavrion::net::testing {
namespace {

TEST(TestSupport, HttpsServerAnswersWithAnIssuedCertificate) {
    TemporaryFolder folder;
    TestCertificateAuthority authority(folder.path(), "issuer", {{"O", "Tavrion Test"}});
    TestHttpServer server(authority.issue("server", {}));
    server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello", "text/plain");
    });
    server.start();
    httplib::SSLClient client("localhost", server.port());
    client.set_ca_cert_path(authority.certificate_file().string().c_str());
    client.enable_server_certificate_verification(true);
    auto response = client.Get("/");
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->body, "hello");
}

TEST(TestSupport, TcpServerSendsItsBanner) {
    TestTcpServer server(send_banner("hello\r\n"));
    platform::Connection connection = platform::connect_tcp(*parse_ip_address("127.0.0.1"),
                                                            server.port(), std::chrono::seconds(5));
    ASSERT_TRUE(connection.socket.is_open()) << connection.error;
    EXPECT_EQ(platform::receive_once(connection.socket, 100, std::chrono::seconds(5)).bytes,
              "hello\r\n");
}

}  // namespace
}  // namespace tavrion::net::testing

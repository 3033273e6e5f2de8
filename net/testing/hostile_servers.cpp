#include "net/testing/hostile_servers.h"

#include <random>
#include <utility>

namespace tavrion::net::testing {
namespace {

using namespace std::chrono_literals;

// How long a handler waits for the client's request, and stays silent after
// its answer; the server's stop ends both early.
constexpr auto kRequestWait = 10s;
constexpr auto kSilence = 10min;
constexpr std::string_view kEndOfHead = "\r\n\r\n";
constexpr char kTlsHandshakeRecord = '\x16';

// A TLS handshake record (type 22, TLS 1.2) announcing 16384 bytes, the most
// a record may hold.
constexpr std::string_view kLargestHandshakeRecordHeader{"\x16\x03\x03\x40\x00", 5};

// The head of an HTTP request, or a TLS client's first bytes: a ClientHello
// asks for an answer before anything more comes.
bool read_request(TestConnection& connection) {
    std::string bytes = connection.receive(4096, kRequestWait);
    if (!bytes.empty() && bytes.front() == kTlsHandshakeRecord) {
        return true;
    }
    while (!bytes.empty() && bytes.find(kEndOfHead) == std::string::npos) {
        const std::string more = connection.receive(4096, kRequestWait);
        if (more.empty()) {
            return false;
        }
        bytes += more;
    }
    return !bytes.empty();
}

void stay_silent(TestConnection& connection) {
    connection.pause(kSilence);
}

}  // namespace

std::string http_head(std::string_view status, std::string_view header_lines) {
    return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(header_lines) + "\r\n";
}

std::string pseudo_random_bytes(std::size_t count) {
    std::mt19937 generator(20261220);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(generator));
    }
    return bytes;
}

std::string head_announcing(std::uint64_t length, std::string_view content_type) {
    return http_head("200 OK", "Content-Type: " + std::string(content_type) +
                                   "\r\nContent-Length: " + std::to_string(length) + "\r\n");
}

ConnectionHandler trickle_after_request(std::string head, std::string bytes,
                                        std::chrono::milliseconds interval) {
    return
        [head = std::move(head), bytes = std::move(bytes), interval](TestConnection& connection) {
            if (!read_request(connection) || !connection.send(head)) {
                return;
            }
            for (const char byte : bytes) {
                if (!connection.send(std::string_view(&byte, 1)) || !connection.pause(interval)) {
                    return;
                }
            }
            stay_silent(connection);
        };
}

ConnectionHandler stream_after_request(std::string head, std::string unit) {
    return [head = std::move(head), unit = std::move(unit)](TestConnection& connection) {
        if (!read_request(connection) || !connection.send(head)) {
            return;
        }
        while (connection.send(unit)) {
        }
    };
}

ConnectionHandler stall_after_request(std::string bytes) {
    return [bytes = std::move(bytes)](TestConnection& connection) {
        if (read_request(connection) && connection.send(bytes)) {
            stay_silent(connection);
        }
    };
}

ConnectionHandler redirect_every_request(std::string location) {
    const std::string answer =
        http_head("302 Found", "Location: " + location + "\r\nContent-Length: 0\r\n");
    return [answer](TestConnection& connection) {
        while (read_request(connection) && connection.send(answer)) {
        }
    };
}

ConnectionHandler garbage_after_request(std::size_t count) {
    return [count](TestConnection& connection) {
        if (!read_request(connection)) {
            return;
        }
        if (connection.send(pseudo_random_bytes(count))) {
            stay_silent(connection);
        }
    };
}

std::string largest_tls_record_header() {
    return std::string(kLargestHandshakeRecordHeader);
}

}  // namespace tavrion::net::testing

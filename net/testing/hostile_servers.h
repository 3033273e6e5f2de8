#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/testing/test_tcp_server.h"

// Servers that misbehave on purpose, for tests that show a client ends within
// its bounds and keeps its memory: each is a TestTcpServer handler that reads
// the client's request (the head of an HTTP request, or the first bytes of a
// TLS handshake) and then answers with raw bytes.
//
//     TestTcpServer trickling(trickle_after_request({}, "HTTP/1.1 200 OK\r\n", 2s));
//     TestTcpServer endless(stream_after_request(http_head("200 OK"), std::string(65536, 'x')));
//     TestTcpServer looping(redirect_every_request("/again"));
//
// Every handler gives up as soon as the client goes or the server stops.
namespace tavrion::net::testing {

// The status line, the header lines and the blank line of a response:
// http_head("200 OK", "Content-Type: text/html\r\n").
std::string http_head(std::string_view status, std::string_view header_lines = {});

// Sends `head` at once and then `bytes` one at a time, `interval` apart,
// then keeps the connection silent.
ConnectionHandler trickle_after_request(std::string head, std::string bytes,
                                        std::chrono::milliseconds interval);

// Sends `head`, then `unit` again and again for as long as the client reads.
ConnectionHandler stream_after_request(std::string head, std::string unit);

// Sends `bytes`, then keeps the connection silent.
ConnectionHandler stall_after_request(std::string bytes);

// Answers every request of the connection with a 302 to `location`.
ConnectionHandler redirect_every_request(std::string location);

// Answers with `count` pseudo-random bytes, then keeps the connection silent:
// garbage for a TLS client as much as for an HTTP one.
ConnectionHandler garbage_after_request(std::size_t count);

// The header of a TLS handshake record of the largest length: sent without
// its body, a handshake that never completes.
std::string largest_tls_record_header();

// `count` pseudo-random bytes, the same on every call: binary garbage.
std::string pseudo_random_bytes(std::size_t count);

// "Content-Length: <length>" with a status line: a response head that
// announces a body of `length` bytes.
std::string head_announcing(std::uint64_t length, std::string_view content_type);

}  // namespace tavrion::net::testing

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"

// The one way the engine requests a target: a GET as a browser would send it,
// uncompressed, with short waits, at most ten redirects and verified
// certificates.
namespace tavrion::engine {

// Pages larger than this are analysed by their first part only, so that a
// huge download cannot fill the memory.
inline constexpr std::size_t kDefaultBodyLimit = std::size_t{10} << 20;  // 10 MiB

// A final response with a status from 200 to 299, or the failure in words.
struct TargetFetch {
    std::optional<net::HttpResponse> response;
    std::string error;
};

// Only http and https addresses with a host are requested. With
// BodyMode::none the body is not read and `body_limit` does not matter.
// An error status is a failure whose text names the status code and the
// reason phrase: "404 Client Error: Not Found for url: <final address>".
TargetFetch fetch_target(const net::HttpClient& client, std::string_view target, net::BodyMode body,
                         std::size_t body_limit = 0);

}  // namespace tavrion::engine

#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/host_addresses.h"
#include "net/ip_address.h"
#include "net/pinned_host.h"
#include "net/stop_signal.h"

// HTTP and HTTPS requests for the scanner, the feed sync and the engine, over
// libcurl. Safe to use from several threads at once: every request has its own
// transfer. Failures come back as values, never as exceptions.
namespace tavrion::net {

struct Header {
    std::string name;  // as the server sent it, letter case included
    std::string value;
};

// Header names lower-cased; when a name occurs more than once, its last value.
std::unordered_map<std::string, std::string> last_values_by_lower_name(
    const std::vector<Header>& headers);

enum class Method { get, head, post };

enum class BodyMode {
    none,   // stop once the headers of the final response are in
    whole,  // read the body, up to `body_cap` bytes
};

struct HttpRequest {
    std::string url{};
    Method method = Method::get;
    std::vector<Header> headers{};  // added request headers, e.g. User-Agent
    // With Method::post: the request body, sent as it is; its Content-Type
    // goes among the headers.
    std::string post_body{};
    // Name look-up, TCP connection and TLS handshake, for each connection
    // of the chain.
    std::chrono::milliseconds connect_timeout{10'000};
    // The request fails when no data arrives for this long: the clock starts
    // when a request goes out and restarts with every byte of the answer.
    std::chrono::milliseconds wait_timeout{10'000};
    // A guard against servers that trickle one byte at a time: the whole
    // request, redirects included, ends after this long; when not given,
    // four times the wait time-out.
    std::optional<std::chrono::milliseconds> deadline{};
    BodyMode body = BodyMode::none;
    std::size_t body_cap = 0;  // with BodyMode::whole: bytes kept at most
    // With BodyMode::whole: when the deadline ends the body, the response
    // comes back with the part that arrived (`cut_at_deadline`) instead of
    // a failure.
    bool keep_body_at_deadline = false;
    // Ask for the body uncompressed, and keep it as received. Otherwise every
    // encoding libcurl decodes is offered, and the body arrives decoded.
    bool identity_encoding = false;
    // Redirects (301, 302, 303, 307 and 308 with a Location) followed in one
    // chain. Other 3xx answers are final; their body is not read. A redirect
    // is not followed, and comes back as the final response with the reason
    // (RedirectRefusal), when its target is no http or https URL, or when it
    // leads from outside the internal networks to an address inside them
    // (HttpClientOptions::is_internal). That is tested twice: on the hosts,
    // which the client looks up itself before the hop is taken up (a proxy
    // from the environment would otherwise carry the hop wherever it leads,
    // and the connection would only ever see the proxy's address), and on
    // the address each connection would use, after libcurl's resolution.
    // The client's look-up takes at most the connect time-out and ends when
    // the abort flag is raised; a hop it could not check fails the request.
    long max_redirects = 10;
};

enum class RedirectRefusal {
    none,
    unsupported_target,  // not an http or https URL that can be requested
    internal_address,    // from outside the internal networks into them
};

// One response of a chain: the address it answered, its status, the
// Location it sent (none for a response without one) and the numeric address
// of the server it came from.
struct ResponseHop {
    std::string url;  // as written, like HttpResponse::final_url
    long status = 0;
    std::optional<std::string> location;
    std::string address;  // empty when libcurl did not say

    bool operator==(const ResponseHop&) const = default;
};

// A final response arrived, whatever its status.
struct HttpResponse {
    // The URL of this response as written: the request's URL, or the last
    // followed Location read against the URL it came with. (libcurl's own
    // record of it rewrites hosts and ports into another form.)
    std::string final_url;
    long redirects = 0;  // followed to reach this response
    // The IP address of the connection that brought this response ("127.0.0.1",
    // "::1"); behind a proxy, the proxy's.
    std::string address;
    long status = 0;
    std::string reason;           // the reason phrase of the status line
    std::vector<Header> headers;  // of the final response, in order
    std::string body;
    bool body_truncated = false;   // the body went past the cap and was cut
    bool cut_at_deadline = false;  // the deadline ended the body; `body` is what arrived
    // The chain went past `max_redirects`; `status` is the last redirect's.
    bool too_many_redirects = false;
    // A redirect this response asked for and the client did not follow, and
    // its target as written.
    RedirectRefusal refused_redirect = RedirectRefusal::none;
    std::string refused_location;
    // Every response of the chain in order, this one last.
    std::vector<ResponseHop> hops;
};

struct HttpResult {
    std::optional<HttpResponse> response;
    std::string error;  // the client's own words when there is no response
    // The status of the first response of the chain, 0 when none came: a
    // server that answered with a redirect whose target failed has still
    // answered.
    long first_status = 0;

    bool answered() const { return response.has_value(); }
    // A response with a status from 200 to 299 after a chain within the limit.
    bool succeeded() const;
};

struct HttpClientOptions {
    // Trusted roots; the system's when not given. Verification is always on.
    std::optional<std::filesystem::path> ca_bundle{};
    // Checked during transfers and the redirect rule's look-ups: when it is
    // raised, the transfer ends at once with an error, so that a program can
    // end during a download and a scan can be stopped.
    StopSignal abort{};
    // Which addresses are internal, for the redirect rule above.
    AddressPolicy is_internal = is_internal_address;
    // How the client looks a redirect's host up itself, for the same rule.
    HostResolver resolve = host_addresses;
    // The pinned host's addresses serve every request to it, on the port of
    // the request's URL, in place of any look-up: the redirect rule's and
    // libcurl's.
    std::optional<PinnedHost> pinned_host{};
};

// Overwrites every text of `result`, for a result that may quote a secret
// the request carried (a server echoing a key).
void wipe(HttpResult& result);

class HttpClient {
  public:
    explicit HttpClient(HttpClientOptions options = {});

    HttpResult perform(const HttpRequest& request) const;

    const HttpClientOptions& options() const { return options_; }

  private:
    HttpClientOptions options_;
};

}  // namespace tavrion::net

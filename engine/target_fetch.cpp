#include "engine/target_fetch.h"

#include <algorithm>
#include <array>
#include <utility>

#include "net/url_parts.h"

namespace tavrion::engine {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kUserAgent = "Mozilla/5.0";
constexpr std::chrono::milliseconds kConnectTimeout = 5s;
constexpr std::chrono::milliseconds kWaitTimeout = 5s;
// Ends a server that keeps every wait just under the time-out.
constexpr std::chrono::milliseconds kFetchDeadline = 60s;
constexpr long kMaxRedirects = 10;
constexpr std::array<std::string_view, 2> kFetchedSchemes{"http", "https"};

struct StatusClass {
    long hundreds;
    std::string_view name;
};
// The words of the HTTP client most security scripts use, so that the texts
// read familiar: "404 Client Error: Not Found for url: ...".
constexpr std::array<StatusClass, 4> kStatusClasses{{
    {1, "Informational"},
    {3, "Redirection"},
    {4, "Client Error"},
    {5, "Server Error"},
}};
constexpr std::string_view kOtherStatusClass = "HTTP Error";

std::string_view status_class_name(long status) {
    for (const auto& status_class : kStatusClasses) {
        if (status / 100 == status_class.hundreds) {
            return status_class.name;
        }
    }
    return kOtherStatusClass;
}

std::string status_failure(const net::HttpResponse& response) {
    std::string failure = std::to_string(response.status);
    failure += ' ';
    failure += status_class_name(response.status);
    if (!response.reason.empty()) {
        failure += ": ";
        failure += response.reason;
    }
    failure += " for url: ";
    failure += response.final_url;
    return failure;
}

// The client would guess a scheme for an address without one, and would cut
// the address at a NUL and request what stands before it; the engine fetches
// only what names http or https and a host, whole.
std::optional<std::string> request_problem(std::string_view target) {
    const auto quoted = "'" + std::string(target) + "'";
    if (target.find('\0') != std::string_view::npos) {
        return "Invalid URL " + quoted + ": contains a NUL character";
    }
    const auto parts = net::split_generic_url(target);
    if (!parts) {
        return "Invalid URL " + quoted;
    }
    if (parts->scheme.empty()) {
        return "Invalid URL " + quoted + ": No scheme supplied";
    }
    if (std::ranges::find(kFetchedSchemes, parts->scheme) == kFetchedSchemes.end()) {
        return "Unsupported URL scheme \"" + parts->scheme + "\" in " + quoted;
    }
    if (parts->network_location.empty()) {
        return "Invalid URL " + quoted + ": No host supplied";
    }
    return std::nullopt;
}

// The client did not follow the redirect the server asked for.
std::string refusal_failure(const net::HttpResponse& response) {
    const std::string quoted = "'" + response.refused_location + "'";
    if (response.refused_redirect == net::RedirectRefusal::internal_address) {
        return "Redirect into the internal network refused: " + quoted;
    }
    return "No connection adapters were found for " + quoted;
}

std::string redirect_failure(std::string_view target) {
    return "Exceeded " + std::to_string(kMaxRedirects) +
           " redirects for url: " + std::string(target);
}

net::HttpRequest target_request(std::string_view target, net::BodyMode body,
                                std::size_t body_limit) {
    return {.url = std::string(target),
            .method = net::Method::get,
            .headers = {{"User-Agent", std::string(kUserAgent)}},
            .connect_timeout = kConnectTimeout,
            .wait_timeout = kWaitTimeout,
            .deadline = kFetchDeadline,
            .body = body,
            .body_cap = body_limit,
            .identity_encoding = true,
            .max_redirects = kMaxRedirects};
}

}  // namespace

TargetFetch fetch_target(const net::HttpClient& client, std::string_view target, net::BodyMode body,
                         std::size_t body_limit) {
    if (auto problem = request_problem(target)) {
        return {std::nullopt, std::move(*problem)};
    }
    auto result = client.perform(target_request(target, body, body_limit));
    if (result.succeeded()) {
        return {std::move(result.response), {}};
    }
    if (!result.answered()) {
        return {std::nullopt, std::move(result.error)};
    }
    if (result.response->too_many_redirects) {
        return {std::nullopt, redirect_failure(target)};
    }
    if (result.response->refused_redirect != net::RedirectRefusal::none) {
        return {std::nullopt, refusal_failure(*result.response)};
    }
    return {std::nullopt, status_failure(*result.response)};
}

}  // namespace tavrion::engine

#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/reputation/api_key.h"
#include "scanner/reputation/reputation_answer.h"
#include "storage/json_document.h"

// One request to an online reputation service, the same way for each: the
// whole request bounded by one time-out, no redirect followed (an API that
// answers with one is not the API), a bounded body read as JSON.
namespace tavrion::scanner {

// Where a service is asked, and the client that asks it.
struct ServiceAddress {
    const net::HttpClient& client;
    std::string endpoint;
};

struct ServiceReply {
    long status = 0;                    // of the answer, when one came
    std::optional<storage::Json> json;  // the body, when it is one JSON document
    std::string failure;                // why nothing usable came; empty when an answer did
};

// Sends `request` with `key` in the header `key_header`, and wipes the
// request's header values and body and every text of the answer afterwards;
// no failure text and no reading of the answer holds the key in any spelling.
ServiceReply call_service(const net::HttpClient& client, net::HttpRequest request,
                          std::chrono::milliseconds timeout, std::size_t body_cap,
                          const ApiKey& key, std::string_view key_header);

// A reply with this status and body, the body read as JSON when it is that.
ServiceReply parsed_reply(long status, std::string_view body);

// The failure a reply amounts to unless it is a 200 whose body is a JSON
// object; nothing when it is one.
std::optional<ReputationAnswer> unusable_reply(const ServiceReply& reply);

// The failure words for a status the service's API does not answer with
// normally: a refused key, too many requests, a server error.
std::string status_failure(long status);

inline constexpr std::string_view kMalformedAnswer = "risposta non valida";

}  // namespace tavrion::scanner

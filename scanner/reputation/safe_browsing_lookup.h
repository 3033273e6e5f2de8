#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/reputation/api_key.h"
#include "scanner/reputation/reputation_answer.h"
#include "scanner/reputation/service_call.h"

namespace tavrion::scanner {

// Google Safe Browsing Lookup API v4: threatMatches:find for one URL, all
// platforms, the four threat types that matter to someone about to open a
// link. The key goes in the X-Goog-Api-Key header, one of the two ways every
// Google API takes it, so that it never becomes part of an address.
class SafeBrowsingLookup {
  public:
    static constexpr std::string_view kDefaultEndpoint =
        "https://safebrowsing.googleapis.com/v4/threatMatches:find";

    explicit SafeBrowsingLookup(const net::HttpClient& client,
                                std::string endpoint = std::string(kDefaultEndpoint));

    ReputationAnswer look_up(const std::string& url, const ApiKey& key,
                             std::chrono::milliseconds timeout) const;

  private:
    ServiceAddress service_;
};

// The request body for `url`.
std::string safe_browsing_request_body(const std::string& url);

// What an answer of the threatMatches:find means; any reply, whatever its shape.
ReputationAnswer read_safe_browsing_reply(const ServiceReply& reply);

}  // namespace tavrion::scanner

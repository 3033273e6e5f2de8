#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/reputation/api_key.h"
#include "scanner/reputation/reputation_answer.h"
#include "scanner/reputation/service_call.h"

namespace tavrion::scanner {

// URLhaus (abuse.ch) URL information: POST url=... as a form to the
// endpoint, the abuse.ch Auth-Key in the Auth-Key header. URLhaus answers in
// its query_status member: "ok" when it lists the URL as a malware
// distribution site, "no_results" when it does not.
class UrlhausLookup {
  public:
    static constexpr std::string_view kDefaultEndpoint = "https://urlhaus-api.abuse.ch/v1/url/";

    explicit UrlhausLookup(const net::HttpClient& client,
                           std::string endpoint = std::string(kDefaultEndpoint));

    ReputationAnswer look_up(const std::string& url, const ApiKey& key,
                             std::chrono::milliseconds timeout) const;

  private:
    ServiceAddress service_;
};

// What an answer of the URL look-up means; any reply, whatever its shape.
ReputationAnswer read_urlhaus_reply(const ServiceReply& reply);

}  // namespace tavrion::scanner

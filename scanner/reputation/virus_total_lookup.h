#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/reputation/api_key.h"
#include "scanner/reputation/reputation_answer.h"
#include "scanner/reputation/service_call.h"

namespace tavrion::scanner {

// VirusTotal API v3, the URL report: GET {endpoint}{id}, where the id is the
// URL in unpadded base64url, with the key in the x-apikey header. Nothing is
// submitted for analysis: a URL VirusTotal has never seen is no finding. A
// report in which at least two engines call the URL malicious is one, so that
// one engine's false alarm is not.
class VirusTotalLookup {
  public:
    static constexpr std::string_view kDefaultEndpoint = "https://www.virustotal.com/api/v3/urls/";
    static constexpr int kMaliciousVotesNeeded = 2;

    explicit VirusTotalLookup(const net::HttpClient& client,
                              std::string endpoint = std::string(kDefaultEndpoint));

    // 429 (the public API's few requests a minute and a day) comes back as
    // ReputationVerdict::quota_exhausted.
    ReputationAnswer look_up(const std::string& url, const ApiKey& key,
                             std::chrono::milliseconds timeout) const;

  private:
    ServiceAddress service_;
};

// The URL identifier VirusTotal accepts without canonicalising the URL
// first: base64url of its bytes (RFC 4648 section 5) without "=" padding.
std::string virus_total_url_id(std::string_view url);

// What an answer of the URL report means; any reply, whatever its shape.
ReputationAnswer read_virus_total_reply(const ServiceReply& reply);

}  // namespace tavrion::scanner

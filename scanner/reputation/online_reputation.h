#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "scanner/finding.h"
#include "scanner/reputation/reputation_cache.h"
#include "scanner/reputation/safe_browsing_lookup.h"
#include "scanner/reputation/urlhaus_lookup.h"
#include "scanner/reputation/virus_total_lookup.h"
#include "scanner/scan_sink.h"
#include "storage/json_document.h"

namespace tavrion::scanner {

// The services' addresses; the real ones unless a test gives its own.
struct ReputationEndpoints {
    std::string safe_browsing{SafeBrowsingLookup::kDefaultEndpoint};
    std::string virus_total{VirusTotalLookup::kDefaultEndpoint};
    // URLHAUS_API, when the settings hold one, takes its place.
    std::string urlhaus{UrlhausLookup::kDefaultEndpoint};
};

// Reads one entry of the credential store by name, each time it is asked;
// empty when there is none.
using ApiKeyReader = std::function<std::string(std::string_view key_name)>;

// The online reputation step of a scan: each service whose key the user
// stored is asked about the scanned URL, in turn, and each that lists it
// raises its Finding. Nothing is sent to a service without its key.
class OnlineReputation {
  public:
    struct Context {
        const net::HttpClient& http;
        const ReputationEndpoints& endpoints;
        const ApiKeyReader& read_key;
        const storage::Json& settings;  // REQUEST_TIMEOUT, CACHE_DURATION, URLHAUS_API
        ReputationCache& cache;
        const LogSink& log;
    };

    explicit OnlineReputation(const Context& context);

    // Adds `penalty` and one Finding to `tally` for each service that lists
    // `url`; true when any did.
    bool check(const std::string& url, Points penalty, ScanTally& tally) const;

  private:
    const Context& context_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds cache_duration_;
};

}  // namespace tavrion::scanner

#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "scanner/scan_sink.h"
#include "storage/json_document.h"

// The scanner's threat-intelligence store: three sets filled once per run from
// public feeds by `sync_databases` on a background thread, and read by scans.
// (The feed sync itself is added with the feed locations; until then the sets
// stay empty and the store never becomes ready.)
namespace tavrion::scanner {

enum class ThreatSet { malicious_urls, malicious_domains, piracy_domains };

class OSINTIntelligenceDB {
public:
    explicit OSINTIntelligenceDB(storage::Json settings);

    // Adds entries to one set under `sets_lock`, held for this call only.
    void add_entries(ThreatSet set, const std::vector<std::string>& entries);

    // Lookups for the scan; each takes `sets_lock` for its own duration.
    bool is_malicious_url(std::string_view url) const;
    bool is_malicious_domain(std::string_view domain) const;
    // An entry equals the domain, or "." followed by an entry occurs anywhere
    // in the domain.
    bool is_piracy_listed(std::string_view domain) const;

    // True once the sync has gone through all five feeds; read without the lock.
    std::atomic<bool> is_ready{false};

private:
    std::unordered_set<std::string>& set_of(ThreatSet set);

    storage::Json settings_;
    mutable std::mutex sets_lock;
    std::unordered_set<std::string> malicious_domains;  // case as received
    std::unordered_set<std::string> malicious_urls;     // case as received
    std::unordered_set<std::string> piracy_domains;     // lower case
};

}  // namespace tavrion::scanner

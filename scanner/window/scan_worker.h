#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/reputation/reputation_cache.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "scanner/scan_sink.h"
#include "storage/credential_store.h"

namespace tavrion::scanner::window {

// Raised by the window to stop the scan it was handed to.
using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Starts the scan of one URL that reports through `sink` and ends early once
// `stop` is raised, and returns without waiting for it.
using ScanRunner =
    std::function<void(const std::string& url, const ScanSink& sink, const StopFlag& stop)>;

// The same for a link of an e-mail, whose text the scan judges too.
using LinkScanRunner = std::function<void(const ScanTarget& target, const ScanSink& sink)>;

// What a scan worker reads. Shared with the window, so that everything a
// worker still uses stays valid for as long as the worker runs.
struct ScanResources {
    std::shared_ptr<const ScanConfiguration> configuration;
    std::shared_ptr<const OSINTIntelligenceDB> osint_db;
    // Asked for an API key right before each request that needs it.
    std::shared_ptr<const storage::CredentialStore> credentials;
    // The reputation services' answers and quota during this program run.
    std::shared_ptr<ReputationCache> reputation_cache;
    net::HttpClientOptions http;  // its abort flag ends transfers when the program closes
};

// Runs each scan with run_scan on a thread of its own, detached: nothing waits
// for it, and it never keeps the program alive.
ScanRunner detached_scan_runner(ScanResources resources);
LinkScanRunner detached_link_scan_runner(ScanResources resources);

}  // namespace tavrion::scanner::window

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "net/http_client.h"
#include "scanner/checks/deep_security_check.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/reputation/online_reputation.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_sink.h"

namespace tavrion::scanner {

// The scan's rests between its steps: the window's pacing lets the user follow
// the log line by line and gives the feed sync a moment before the first
// scan. A zero duration skips its rest (and, for the feeds, the wait's status
// line) entirely.
struct ScanPacing {
    std::chrono::milliseconds feed_wait{1000};      // once, while the feeds are not ready
    std::chrono::milliseconds after_probe{500};     // once the target answered
    std::chrono::milliseconds after_network{1000};  // after section 3
};

// The scanner window's pacing.
inline constexpr ScanPacing kWindowPacing{};

// No rest at all, for the headless scanner: the same steps, logs and results.
inline constexpr ScanPacing kNoPacing{.feed_wait = std::chrono::milliseconds{0},
                                      .after_probe = std::chrono::milliseconds{0},
                                      .after_network = std::chrono::milliseconds{0}};

// Everything a scan reads besides its URL. The defaults are the real ones;
// tests replace the network seams and the pauses.
struct ScanEnvironment {
    const ScanConfiguration& configuration;
    const OSINTIntelligenceDB& osint_db;
    // The credential store, asked for a reputation service's key right
    // before each request to it; by default it holds none.
    ApiKeyReader read_api_key = [](std::string_view) { return std::string(); };
    ReputationEndpoints reputation{};  // the online reputation services
    // What the services said during this program run, shared by its scans;
    // without one, a scan remembers only its own answers.
    ReputationCache* reputation_cache = nullptr;
    net::HttpClientOptions http;    // CA bundle and abort flag for every request
    net::TlsProbeOptions tls;       // for the TLS test of section 3
    unsigned short tls_port = 443;  // of the TLS test, when an https URL names no port
    DeepCheckOptions deep;          // for the deep checks
    ScanPacing pacing = kWindowPacing;
    std::function<void(std::chrono::milliseconds)> pause;  // the rests; real sleep when empty
    // Raised from another thread to end the scan: it is looked at between the
    // steps and during the rests, and it ends every network wait of the scan
    // within a few hundredths of a second: the HTTP transfers (in place of
    // http.abort and deep.http.abort), the TCP and TLS probes and the name
    // look-ups. The scan then ends with end_cancelled.
    const std::atomic<bool>* stop = nullptr;
};

// What a scan is about: the URL, and for a link of an e-mail the text the
// reader saw, which the deceptive-link check compares with the URL.
struct ScanTarget {
    std::string url;
    std::string link_text;
};

// One scan of one URL, on the calling (worker) thread. Reports through `sink`
// and ends with exactly one of its endings. Every check turns its own
// failures into log lines; run_scan guards against anything else.
void run_heuristics(const std::string& url, const ScanEnvironment& environment,
                    const ScanSink& sink);
void run_heuristics(const ScanTarget& target, const ScanEnvironment& environment,
                    const ScanSink& sink);

// run_heuristics for a worker thread: should a failure escape the checks
// after all, it logs one "[WARN]" line and ends the scan without a result.
void run_scan(const std::string& url, const ScanEnvironment& environment, const ScanSink& sink);
void run_scan(const ScanTarget& target, const ScanEnvironment& environment, const ScanSink& sink);

// True for the Findings of a scan that the blacklist gate stopped: its one
// Finding, which no other step raises.
bool is_blacklist_ending(const Findings& findings);

}  // namespace tavrion::scanner

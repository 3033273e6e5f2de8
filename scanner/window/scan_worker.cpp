/*
 * Starts each scan on a detached thread and returns without waiting. Both factories keep the
 * resources inside the function they return and go through start_guarded, which turns a failed
 * thread start into a log line and an end without result. On the new thread, start_worker's lambda
 * builds the scan environment and hands it to run_scan with the sink.
 */
#include "scanner/window/scan_worker.h"

#include <system_error>
#include <thread>
#include <utility>

#include "scanner/scan_pipeline.h"
#include "scanner/stored_api_key.h"

namespace tavrion::scanner::window {
namespace {

void start_worker(const ScanResources& resources, const ScanTarget& target, const ScanSink& sink,
                  const StopFlag& stop) {
    // Everything is captured by copy because the caller's references may be gone while the scan
    // runs. The copied shared pointers also keep alive what the environment reaches through raw
    // pointers, such as the cache and the stop flag.
    std::thread([resources, target, sink, stop] {
        const ScanEnvironment environment{
            .configuration = *resources.configuration,
            .osint_db = *resources.osint_db,
            .read_api_key =
                [credentials = resources.credentials](std::string_view key_name) {
                    return stored_api_key(*credentials, key_name);
                },
            .reputation = {},
            .reputation_cache = resources.reputation_cache.get(),
            .http = resources.http,
            .tls = {},
            .deep = {},
            .pacing = kWindowPacing,
            .pause = {},
            .stop = stop.get(),
        };
        run_scan(target, environment, sink);
    }).detach();
}

void start_guarded(const ScanResources& resources, const ScanTarget& target, const ScanSink& sink,
                   const StopFlag& stop) {
    try {
        start_worker(resources, target, sink, stop);
    } catch (const std::system_error& failure) {
        // No thread could be started: the scan ends at once, so that the
        // user can try again.
        sink.log(std::string("[WARN] Impossibile avviare l'analisi: ") + failure.what());
        // Here the sink is called on the caller's own thread, before the runner returns.
        sink.end_without_result();
    }
}

}  // namespace

ScanRunner detached_scan_runner(ScanResources resources) {
    return [resources = std::move(resources)](const std::string& url, const ScanSink& sink,
                                              const StopFlag& stop) {
        start_guarded(resources, ScanTarget{.url = url, .link_text = {}}, sink, stop);
    };
}

// The links of a message are scanned to their ends, one after another.
LinkScanRunner detached_link_scan_runner(ScanResources resources) {
    return [resources = std::move(resources)](const ScanTarget& target, const ScanSink& sink) {
        // The null flag reaches the environment as a null stop pointer.
        start_guarded(resources, target, sink, nullptr);
    };
}

}  // namespace tavrion::scanner::window

#include "scanner/app/scan_worker.h"

#include <system_error>
#include <thread>
#include <utility>

#include "scanner/scan_pipeline.h"
#include "scanner/scan_settings.h"

namespace tavrion::scanner::app {
namespace {

void start_worker(const ScanResources& resources, const std::string& url, const ScanSink& sink) {
    std::thread([resources, url, sink] {
        const ScanEnvironment environment{
            .configuration = *resources.configuration,
            .osint_db = *resources.osint_db,
            .safe_browsing_key_in_store =
                [credentials = resources.credentials] {
                    return safe_browsing_key_stored(*credentials);
                },
            .http = resources.http,
            .tls = {},
            .deep = {},
            .pause = {},
        };
        run_scan(url, environment, sink);
    }).detach();
}

}  // namespace

ScanRunner detached_scan_runner(ScanResources resources) {
    return [resources = std::move(resources)](const std::string& url, const ScanSink& sink) {
        try {
            start_worker(resources, url, sink);
        } catch (const std::system_error& failure) {
            // No thread could be started: the scan ends at once, so that the
            // user can try again.
            sink.log(std::string("[WARN] Impossibile avviare l'analisi: ") + failure.what());
            sink.end_without_result();
        }
    };
}

}  // namespace tavrion::scanner::app

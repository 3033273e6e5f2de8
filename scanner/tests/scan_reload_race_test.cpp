// Scans on worker threads while another thread reloads the configuration
// again and again, as the window's reload button may do during a scan. Each
// read of a document sees one whole document, old or new; every scan ends
// once. Run under ThreadSanitizer, it also shows the hand-over is free of
// data races.
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/closed_port.h"
#include "net/testing/test_http_server.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "scanner/testing/recording_scan.h"

namespace tavrion::scanner {
namespace {

using net::testing::closed_port;
using net::testing::TestHttpServer;

constexpr int kWorkers = 4;
constexpr int kScansPerWorker = 6;
// Scans go on until the configuration was replaced this often, so that the
// race is run however fast scans and reloads are on a given build.
constexpr int kLeastReloads = kWorkers * kScansPerWorker;
constexpr const char* kLegalPage =
    "<html><head><title>Negozio</title></head><body>Privacy Policy</body></html>";

// Two configurations a reload swaps between: a weight of 40 with an empty
// blacklist, and a weight of 7 with a blacklist that names the target among
// many other entries.
Json plain_settings() {
    return Json::parse(R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 40}})");
}
Json light_settings() {
    return Json::parse(R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 7}, "CACHE_DURATION": 1})");
}
Json long_blacklist() {
    Json blacklist = Json::array();
    for (int i = 0; i < 50; ++i) {
        blacklist.push_back("site" + std::to_string(i) + ".example");
    }
    blacklist.push_back(Json{{"pattern", "127\\.0\\.0\\.1"}});
    return blacklist;
}

TEST(ScanReloadRace, ScansSeeWholeDocumentsWhileTheConfigurationIsReplaced) {
    TestHttpServer site;
    site.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kLegalPage, "text/html");
    });
    site.start();
    const std::string url = site.url("/");

    ScanConfiguration configuration(plain_settings(), Json::array());
    OSINTIntelligenceDB osint_db(Json::object());
    osint_db.is_ready = true;
    const unsigned short nowhere = closed_port();
    DeepCheckOptions deep;
    deep.target_ports = {nowhere};
    deep.tls_port = nowhere;
    const ScanEnvironment environment{.configuration = configuration,
                                      .osint_db = osint_db,
                                      .http = {},
                                      .tls = {},
                                      .tls_port = nowhere,
                                      .deep = deep,
                                      .pause = [](std::chrono::milliseconds) {}};

    std::atomic<bool> scanning{true};
    std::atomic<int> reloads{0};
    std::thread reloader([&] {
        const Json blacklist = long_blacklist();
        for (bool light = true; scanning; light = !light) {
            if (light) {
                configuration.replace(light_settings(), blacklist, Json::array());
            } else {
                configuration.replace(plain_settings(), Json::array(), Json::array());
            }
            ++reloads;
        }
    });

    std::mutex endings_lock;
    std::vector<testing::RecordingScan> endings;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&] {
            for (int scan = 0; scan < kScansPerWorker || reloads < kLeastReloads; ++scan) {
                testing::RecordingScan ending;
                run_scan(url, environment, ending.sink());
                const std::lock_guard guard(endings_lock);
                endings.push_back(std::move(ending));
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    scanning = false;
    reloader.join();

    EXPECT_GE(reloads.load(), kLeastReloads);
    ASSERT_GE(endings.size(), static_cast<std::size_t>(kWorkers * kScansPerWorker));
    for (const testing::RecordingScan& ending : endings) {
        EXPECT_EQ(ending.endings.size(), 1u);
        ASSERT_FALSE(ending.findings.empty());
        if (is_blacklist_ending(ending.findings)) {
            continue;
        }
        // The weight comes from one whole settings document, either of the two.
        const Finding& plain_http = ending.findings.front();
        EXPECT_EQ(plain_http.name, "Protocollo non sicuro (HTTP)");
        EXPECT_TRUE(plain_http.impact == "-40" || plain_http.impact == "-7") << plain_http.impact;
    }
}

}  // namespace
}  // namespace tavrion::scanner

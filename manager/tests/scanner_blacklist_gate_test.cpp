#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "manager/blacklist_editor.h"
#include "manager/blacklist_entry_text.h"
#include "net/testing/test_http_server.h"
#include "scanner/blacklist/blacklist_patterns.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/scan_configuration.h"
#include "scanner/scan_pipeline.h"
#include "scanner/scanner_documents.h"
#include "scanner/testing/recording_scan.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

// The blacklist manager and the scanner meet only in the data folder: a site
// added here must stop the scanner's next scan at its blacklist gate once the
// scanner has reloaded its documents.
namespace tavrion::manager {
namespace {

using storage::Json;

TEST(ScannerBlacklistGate, ASiteAddedThroughTheManagerStopsTheScanAfterAReload) {
    storage::testing::TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    net::testing::TestHttpServer server;
    server.routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>Offerte del giorno</body></html>", "text/html");
    });
    server.start();
    // libcurl takes every *.localhost name to loopback, so the manager can
    // name the test server as a host, with its port.
    const std::string port = std::to_string(server.port());
    const std::string domain = "blocked.localhost:" + port;

    scanner::ScannerDocuments at_start = scanner::read_scanner_documents(paths);
    scanner::ScanConfiguration configuration(std::move(at_start.settings),
                                             std::move(at_start.blacklist));
    BlacklistEditor editor(paths.blacklist_file);
    const std::string site = site_to_add(" HTTP://Blocked.localhost:" + port + "/login ");
    ASSERT_EQ(site, domain);
    ASSERT_EQ(editor.check_new_site(site), SiteCheck::new_site);
    ASSERT_TRUE(editor.append_entry(site).written);

    scanner::ScannerDocuments reloaded = scanner::read_scanner_documents(paths);
    configuration.replace(std::move(reloaded.settings), std::move(reloaded.blacklist),
                          reloaded.allowlist);
    const scanner::OSINTIntelligenceDB osint_db(Json::object());
    const scanner::ScanEnvironment environment{.configuration = configuration,
                                               .osint_db = osint_db,
                                               .http = {},
                                               .tls = {},
                                               .deep = {},
                                               .pause = [](std::chrono::milliseconds) {}};
    scanner::testing::RecordingScan record;
    scanner::run_heuristics("http://" + domain + "/", environment, record.sink());

    ASSERT_FALSE(record.logs.empty());
    EXPECT_EQ(record.logs.back(), "\n[CRITICAL] Disabilitazione Analisi: il sito " + domain +
                                      " è presente nella Blacklist del Pannello di Controllo.");
    ASSERT_FALSE(record.statuses.empty());
    EXPECT_EQ(record.statuses.back(), "Sito in Blacklist. Arresto scansione.");
    EXPECT_EQ(record.endings, std::vector<std::string>{"finish"});
    EXPECT_EQ(record.score, 0);
    EXPECT_EQ(record.findings, (scanner::Findings{{"Match Blacklist Interna", "-MAX"}}));
}

// The manager refuses exactly what the scanner's gate cannot compile.
TEST(ScannerBlacklistGate, TheManagerNamesAProblemExactlyForPatternsTheScannerSkips) {
    for (const char* pattern : {"shop.example", "^evil\\.", "not a [valid regex(", "a{2,1}",
                                "(unclosed", "ok|(?i)x", "*", "b\u00fccher.de", "\\"}) {
        SCOPED_TRACE(pattern);
        const bool skipped =
            scanner::search_pattern(pattern, "example.org") == scanner::PatternSearch::invalid;
        EXPECT_EQ(!pattern_problem(pattern).empty(), skipped);
    }
    EXPECT_FALSE(pattern_problem("not a [valid regex(").empty());
}

}  // namespace
}  // namespace tavrion::manager

// The scanner window started on a data folder whose documents it cannot read
// (empty, truncated, not UTF-8, a byte-order mark, a NUL byte, nested too
// deep, 100 MB and unfinished): it opens, scans with empty settings and an
// empty blacklist, and never writes either file, at start or on reload.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include <QMainWindow>
#include <QString>
#include <QTest>

#include "scanner/window/tavrion_scanner_app.h"
#include "storage/testing/damaged_documents.h"
#include "storage/testing/large_blacklist.h"

namespace tavrion::scanner::window {
namespace {

using storage::testing::DamagedDocuments;
using storage::testing::file_holds;
using storage::testing::TemporaryFolder;

ScannerAppOptions offline_options(int& messages) {
    ScannerAppOptions options;
    options.sync_feeds = false;
    options.run_scan = [](const std::string&, const ScanSink&, const StopFlag&) {};
    options.present_message = [&messages](QWidget*, const window_support::Message&) { ++messages; };
    return options;
}

class ScannerOnDamagedDocuments : public ::testing::TestWithParam<DamagedDocuments> {};

TEST_P(ScannerOnDamagedDocuments, OpensWithTheDefaultsAndLeavesTheFiles) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const auto written = storage::testing::write_documents(paths, GetParam());

    int messages = 0;
    TavrionScannerApp app(paths, offline_options(messages));
    app.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
    EXPECT_EQ(*app.configuration().settings(), Json::object());
    EXPECT_EQ(*app.configuration().blacklist(), Json::array());

    app.reload_config();
    EXPECT_EQ(messages, 1);  // the confirmation, whatever the documents held
    EXPECT_EQ(*app.configuration().settings(), Json::object());
    EXPECT_EQ(*app.configuration().blacklist(), Json::array());

    EXPECT_TRUE(file_holds(paths.settings_file, written.settings));
    EXPECT_TRUE(file_holds(paths.blacklist_file, written.blacklist));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

INSTANTIATE_TEST_SUITE_P(DocumentFault, ScannerOnDamagedDocuments,
                         ::testing::ValuesIn(storage::testing::damaged_documents()),
                         [](const auto& param_info) { return param_info.param.name; });

// A list of 700,000 domains (21.7 MB) was read as no blacklist at all, so
// every site on it was scanned as if unlisted.
TEST(DocumentFault, ScannerReadsABlacklistAboveTheSettingsBoundWhole) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    storage::testing::write_bytes(paths.blacklist_file, storage::testing::large_blacklist_text());
    int messages = 0;
    TavrionScannerApp app(paths, offline_options(messages));
    const auto blacklist = app.configuration().blacklist();
    ASSERT_EQ(blacklist->size(), storage::testing::kLargeBlacklistEntries);
    EXPECT_EQ(blacklist->back(), storage::testing::large_blacklist_entry(
                                     storage::testing::kLargeBlacklistEntries - 1));
}

TEST(DocumentFault, ScannerCreatesNoMissingDocument) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    int messages = 0;
    TavrionScannerApp app(paths, offline_options(messages));
    app.reload_config();
    EXPECT_EQ(*app.configuration().settings(), Json::object());
    EXPECT_EQ(*app.configuration().blacklist(), Json::array());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace tavrion::scanner::window

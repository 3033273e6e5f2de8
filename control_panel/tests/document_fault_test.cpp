// The control panel started on documents it cannot read (empty, truncated,
// not UTF-8, a byte-order mark, a NUL byte, nested too deep, 100 MB and
// unfinished): it opens with empty fields and an empty list and leaves both
// files as they are; it creates only missing documents, and replaces an
// unreadable one only when the user applies.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>

#include "control_panel/tavrion_enterprise_panel.h"
#include "control_panel/tests/fake_key_store.h"
#include "storage/json_document.h"
#include "storage/tests/damaged_documents.h"

namespace tavrion::control_panel {
namespace {

using storage::testing::DamagedDocuments;
using storage::testing::file_holds;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;

// A panel on `paths` whose store and message boxes stay in the test.
class PanelOnDataFolder {
  public:
    explicit PanelOnDataFolder(const storage::DataPaths& paths)
        : panel_(root_, PanelOptions{paths, program_folder_.path(), store_.access(),
                                     [this](QWidget&, const desktop::Message&) { ++messages; }}) {
        root_.show();
    }

    QMainWindow& root() { return root_; }
    TavrionEnterprisePanel& panel() { return panel_; }

    // Every settings field shows the empty text, the list has no row and the
    // dashboard counts no entry.
    void expect_empty_form() const {
        for (const QLineEdit* field : root_.findChildren<QLineEdit*>()) {
            EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
        }
        EXPECT_EQ(root_.findChild<QListWidget*>(QStringLiteral("blacklist_listbox"))->count(), 0);
        EXPECT_EQ(root_.findChild<QLabel*>(QStringLiteral("blacklist_count"))->text(),
                  QStringLiteral("0"));
    }

    int messages = 0;

  private:
    TemporaryFolder program_folder_;  // no manager in it
    testing::FakeKeyStore store_;
    QMainWindow root_;
    TavrionEnterprisePanel panel_;
};

// What an apply with every field empty writes on a data folder that had no
// documents at all.
std::pair<std::string, std::string> documents_of_an_empty_apply() {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    PanelOnDataFolder window(paths);
    window.panel().save_all_settings();
    return {read_bytes(paths.settings_file), read_bytes(paths.blacklist_file)};
}

class PanelOnDamagedDocuments : public ::testing::TestWithParam<DamagedDocuments> {};

TEST_P(PanelOnDamagedDocuments, OpensEmptyAndReplacesTheDocumentsOnlyOnApply) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const auto written = storage::testing::write_documents(paths, GetParam());

    PanelOnDataFolder window(paths);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.root()));
    window.expect_empty_form();
    EXPECT_TRUE(file_holds(paths.settings_file, written.settings));
    EXPECT_TRUE(file_holds(paths.blacklist_file, written.blacklist));
    EXPECT_EQ(window.messages, 0);

    // Nothing of the unreadable documents survives: the files hold the
    // panel's empty form and its empty list.
    window.panel().save_all_settings();
    EXPECT_EQ(window.messages, 1);  // "Deploy Completato"
    const auto [settings, blacklist] = documents_of_an_empty_apply();
    EXPECT_EQ(read_bytes(paths.settings_file), settings);
    EXPECT_EQ(read_bytes(paths.blacklist_file), blacklist);
}

INSTANTIATE_TEST_SUITE_P(DocumentFault, PanelOnDamagedDocuments,
                         ::testing::ValuesIn(storage::testing::damaged_documents()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(DocumentFault, PanelCreatesOnlyTheMissingDocument) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const std::string damaged_settings = "{ \"CACHE_DURATION\": ";
    storage::testing::write_bytes(paths.settings_file, damaged_settings);

    const PanelOnDataFolder window(paths);
    window.expect_empty_form();
    EXPECT_EQ(read_bytes(paths.settings_file), damaged_settings);
    EXPECT_EQ(read_bytes(paths.blacklist_file), "[]");
}

}  // namespace
}  // namespace tavrion::control_panel

// The blacklist manager started on a blacklist document it cannot read
// (empty, truncated, not UTF-8, a byte-order mark, a NUL byte, nested too
// deep, 100 MB and unfinished): it opens with an empty list and leaves the
// file as it is; only the user's first addition replaces it, with the list
// the window shows.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "manager/blacklist_manager_window.h"
#include "storage/json_document.h"
#include "storage/tests/damaged_documents.h"

namespace tavrion::manager {
namespace {

using storage::testing::DamagedDocuments;
using storage::testing::file_holds;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;

class ManagerOnDamagedDocuments : public ::testing::TestWithParam<DamagedDocuments> {};

TEST_P(ManagerOnDamagedDocuments, OpensEmptyAndRewritesOnlyWhenTheUserAdds) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const auto written = storage::testing::write_documents(paths, GetParam());

    int messages = 0;
    BlacklistManagerWindow window(paths.blacklist_file,
                                  [&messages](QWidget&, const desktop::Message&) { ++messages; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.widget()));
    EXPECT_EQ(window.widget().findChild<QListWidget*>()->count(), 0);
    EXPECT_TRUE(file_holds(paths.blacklist_file, written.blacklist));

    QTest::keyClicks(window.widget().findChild<QLineEdit*>(), QStringLiteral("nuovo.example"));
    for (QPushButton* button : window.widget().findChildren<QPushButton*>()) {
        if (button->text().endsWith(QStringLiteral("Aggiungi"))) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    EXPECT_EQ(messages, 1);  // "Aggiunto"
    EXPECT_EQ(read_bytes(paths.blacklist_file),
              storage::document_text(storage::Json::array({"nuovo.example"})));
    EXPECT_TRUE(file_holds(paths.settings_file, written.settings));
}

INSTANTIATE_TEST_SUITE_P(DocumentFault, ManagerOnDamagedDocuments,
                         ::testing::ValuesIn(storage::testing::damaged_documents()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(DocumentFault, ManagerCreatesNoMissingDocument) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    BlacklistManagerWindow window(paths.blacklist_file, [](QWidget&, const desktop::Message&) {});
    EXPECT_EQ(window.widget().findChild<QListWidget*>()->count(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace tavrion::manager

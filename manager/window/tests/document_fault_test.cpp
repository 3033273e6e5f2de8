// The blacklist manager started on a blacklist document it cannot read
// (empty, truncated, not UTF-8, a byte-order mark, a NUL byte, nested too
// deep, 100 MB and unfinished): it opens with an empty list and leaves the
// file as it is; only the user's first addition replaces it, with the list
// the window shows, after keeping it beside the new one and saying where.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "manager/window/blacklist_manager_window.h"
#include "storage/json_document.h"
#include "storage/testing/damaged_documents.h"
#include "storage/testing/large_blacklist.h"

namespace tavrion::manager {
namespace {

using storage::testing::DamagedDocuments;
using storage::testing::file_holds;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;

// Types into the entry and clicks the button as a user would, finding both by object name.
// findChild returns null when no child has that name, so the names here must match the window's.
// Nothing clears the entry first: the typed text joins whatever it already holds.
void add_site(BlacklistManagerWindow& window, const char* site) {
    QTest::keyClicks(window.widget().findChild<QLineEdit*>(QStringLiteral("site_entry")),
                     QString::fromLatin1(site));
    QTest::mouseClick(window.widget().findChild<QPushButton*>(QStringLiteral("add_button")),
                      Qt::LeftButton);
}

// Counts the rows of the list widget rather than the entries of the file, so a test can tell what
// the user sees apart from what is stored.
int listed_rows(BlacklistManagerWindow& window) {
    return window.widget().findChild<QListWidget*>(QStringLiteral("site_list"))->count();
}

class ManagerOnDamagedDocuments : public ::testing::TestWithParam<DamagedDocuments> {};

TEST_P(ManagerOnDamagedDocuments, OpensEmptyAndRewritesOnlyWhenTheUserAdds) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    // The documents must be on disk before the window is built on their path. `written` keeps
    // their contents for the comparisons below.
    const auto written = storage::testing::write_documents(paths, GetParam());

    // Declared before the window because the callback holds a reference to it; locals are
    // destroyed in reverse order, so it outlives the window.
    std::vector<window_support::Message> messages;
    BlacklistManagerWindow window(paths.blacklist_file,
                                  [&messages](QWidget*, const window_support::Message& message) {
                                      messages.push_back(message);
                                  });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.widget()));
    EXPECT_EQ(listed_rows(window), 0);
    // Compared before anything is added, so a rewrite caused by merely opening the window cannot
    // hide behind the later one.
    EXPECT_TRUE(file_holds(paths.blacklist_file, written.blacklist));

    EXPECT_TRUE(messages.empty());

    add_site(window, "nuovo.example");
    // An assertion that ends the test here, since the lines below index both messages: first the
    // kept copy, then the addition.
    ASSERT_EQ(messages.size(), 2u);
    const window_support::Message& kept = messages[0];
    EXPECT_EQ(kept.kind, window_support::MessageKind::warning);
    EXPECT_EQ(kept.title, QStringLiteral("Documento conservato"));
    const QString marker = QStringLiteral("conservato come ");
    // Takes what follows the marker and drops one closing character: "conservato come
    // /tmp/a.json." gives "/tmp/a.json". Without the marker, indexOf returns -1 and the cut starts
    // at character 15, so the path read would be meaningless.
    const QString kept_path = kept.text.mid(kept.text.indexOf(marker) + marker.size()).chopped(1);
    EXPECT_TRUE(file_holds(kept_path.toStdString(), written.blacklist)) << kept_path.toStdString();
    EXPECT_EQ(messages[1].title, QStringLiteral("Aggiunto"));
    // The new document holds the added site alone, since nothing could be read from the damaged
    // one.
    EXPECT_EQ(read_bytes(paths.blacklist_file),
              storage::document_text(storage::Json::array({"nuovo.example"})));
    EXPECT_TRUE(file_holds(paths.settings_file, written.settings));
}

// The parameter's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(DocumentFault, ManagerOnDamagedDocuments,
                         ::testing::ValuesIn(storage::testing::damaged_documents()),
                         [](const auto& param_info) { return param_info.param.name; });

// A list of 700,000 domains (21.7 MB) was shown empty and the next add wrote
// a list of one.
TEST(DocumentFault, ManagerListsABlacklistAboveTheSettingsBoundAndAddsToItWhole) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const std::string text = storage::testing::large_blacklist_text();
    storage::testing::write_bytes(paths.blacklist_file, text);
    std::vector<window_support::Message> messages;
    BlacklistManagerWindow window(paths.blacklist_file,
                                  [&messages](QWidget*, const window_support::Message& message) {
                                      messages.push_back(message);
                                  });
    const auto entries = static_cast<int>(storage::testing::kLargeBlacklistEntries);
    EXPECT_EQ(listed_rows(window), entries);

    add_site(window, "nuovo.example");
    // One message only: a document that was read needs no copy kept beside it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Aggiunto"));
    EXPECT_EQ(listed_rows(window), entries + 1);
    // Builds the expected file by cutting the closing "\n]" and appending the new entry and the
    // bracket again: [\n    "a"\n] becomes [\n    "a",\n    "nuovo.example"\n]. This relies on the
    // generated text ending in those two characters and using the same four-space indent.
    EXPECT_TRUE(file_holds(paths.blacklist_file,
                           text.substr(0, text.size() - 2) + ",\n    \"nuovo.example\"\n]"));
}

TEST(DocumentFault, ManagerCreatesNoMissingDocument) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    BlacklistManagerWindow window(paths.blacklist_file,
                                  [](QWidget*, const window_support::Message&) {});
    EXPECT_EQ(listed_rows(window), 0);
    // Looks at the whole folder, so any file left behind by opening the window fails the test, not
    // just a new blacklist.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace tavrion::manager

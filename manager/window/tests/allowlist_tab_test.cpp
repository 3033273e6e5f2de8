// The manager's "Allowlist" tab: entries listed with their kind, Findings,
// expiry and note, added through the allowlist dialog and removed, with the
// blacklist's guarantees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "manager/window/blacklist_manager_window.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::manager {
namespace {

using storage::Json;
using storage::testing::read_bytes;
using storage::testing::write_bytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the real window over documents in a temporary folder, with the two dialogs replaced: one
// lambda records message titles, the other hands back a scripted answer. Both lambdas capture the
// fixture, so the window must not outlive it; each test keeps its window in a local variable,
// which is destroyed first. The question asker and the lock polling keep their defaults.
class AllowlistTabTest : public ::testing::Test {
  protected:
    std::unique_ptr<BlacklistManagerWindow> open() {
        return std::make_unique<BlacklistManagerWindow>(
            paths.blacklist_file,
            [this](QWidget*, const window_support::Message& message) {
                titles.push_back(message.title.toStdString());
            },
            [this](QWidget*, const window_support::AllowlistDialogSetup& setup) {
                // Overwritten at each opening of the dialog, so a test sees the choices of the
                // latest one. The answer is returned by copy and stays set, which lets a test
                // submit the same request twice.
                offered = setup.findings;
                return answer;
            });
    }

    static QTreeWidget& table(BlacklistManagerWindow& window) {
        return *window.widget().findChild<QTreeWidget*>(QStringLiteral("allowlist_table"));
    }
    static void click(BlacklistManagerWindow& window, const char* name) {
        QTest::mouseClick(window.widget().findChild<QPushButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    }
    // Reads every column, so an ElementsAre check also pins how many there are. The row must
    // exist, since topLevelItem gives null past the end; callers check the row count first.
    static std::vector<std::string> row(BlacklistManagerWindow& window, int index) {
        std::vector<std::string> cells;
        QTreeWidgetItem* item = table(window).topLevelItem(index);
        for (int column = 0; column < item->columnCount(); ++column) {
            cells.push_back(item->text(column).toStdString());
        }
        return cells;
    }

    storage::testing::TemporaryFolder folder;
    // Computed from the folder's path, so it must stay declared after it.
    storage::DataPaths paths = storage::data_paths_in(folder.path());
    std::optional<scanner::AllowlistRequest> answer;
    std::vector<std::string> offered;
    std::vector<std::string> titles;
};

TEST_F(AllowlistTabTest, ASecondTabListsTheEntriesExpiredOnesMarked) {
    // One entry for each case: a host with neither findings nor expiry, a network whose expiry is
    // past, and a pattern that does not compile.
    write_bytes(paths.allowlist_file, R"([
        {"match": "intranet.example", "kind": "host", "note": "wiki"},
        {"match": "10.0.0.0/8", "kind": "network", "findings": ["TLD Rischioso"],
         "expires": "2020-01-01T00:00:00Z"},
        {"match": "(", "kind": "pattern"}])");
    const auto window = open();
    auto* tabs = window->widget().findChild<QTabWidget*>(QStringLiteral("manager_tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Blacklist"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Allowlist"));

    ASSERT_EQ(table(*window).topLevelItemCount(), 3);
    // Missing findings read as the whole site, and a missing expiry as "sempre".
    EXPECT_THAT(row(*window, 0),
                ElementsAre("intranet.example", "host", "tutte (intero sito)", "sempre", "wiki"));
    // An expired entry stays in the list, with the time of day cut from its expiry.
    EXPECT_THAT(row(*window, 1),
                ElementsAre("10.0.0.0/8", "rete", "TLD Rischioso", "⌛ scaduta il 2020-01-01", ""));
    // The unbalanced parenthesis turns the kind cell into a warning, and the reason takes the
    // note's column.
    EXPECT_THAT(row(*window, 2), ElementsAre("(", "⚠ voce ignorata", "tutte (intero sito)",
                                             "sempre", "non è un'espressione regolare valida"));
}

TEST_F(AllowlistTabTest, AddRefusesDuplicatesAndRemoveTakesTheSelectedEntry) {
    const auto window = open();
    answer = scanner::AllowlistRequest{.kind = scanner::AllowlistKind::domain,
                                       .match = "https://www.fornitore.co.uk/ordini",
                                       .findings = {"TLD Rischioso"},
                                       .duration = std::nullopt,
                                       .note = "fornitore"};
    click(*window, "allowlist_add");
    EXPECT_THAT(offered, ::testing::Not(::testing::Contains("OSINT Threat Intel")));
    EXPECT_THAT(offered, ::testing::Contains("Protocollo non sicuro (HTTP)"));
    ASSERT_EQ(table(*window).topLevelItemCount(), 1);
    EXPECT_THAT(row(*window, 0),
                ElementsAre("fornitore.co.uk", "dominio", "TLD Rischioso", "sempre", "fornitore"));
    EXPECT_THAT(titles, ElementsAre("Aggiunto"));

    // The same answer reduces to "fornitore.co.uk" again and is refused, so the document still
    // holds one entry.
    click(*window, "allowlist_add");
    EXPECT_EQ(titles.back(), "Attenzione");
    EXPECT_EQ(Json::parse(read_bytes(paths.allowlist_file)).size(), 1u);

    click(*window, "allowlist_remove");
    EXPECT_EQ(titles.back(), "Nessuna selezione");
    table(*window).topLevelItem(0)->setSelected(true);
    click(*window, "allowlist_remove");
    EXPECT_EQ(titles.back(), "Rimosso");
    // Removing the last entry leaves an empty array, not a missing file.
    EXPECT_EQ(read_bytes(paths.allowlist_file), "[]");
    EXPECT_EQ(table(*window).topLevelItemCount(), 0);
}

// Another program's addition meanwhile survives; a damaged document is kept
// as a copy with the warning; a write that fails says why and lists what is
// on disk.
TEST_F(AllowlistTabTest, TheDocumentRulesOfTheBlacklistHoldForTheAllowlist) {
    // JSON cut off in the middle of an entry: the window still opens, with an empty table.
    write_bytes(paths.allowlist_file, "[{\"match\": \"a.example\", \"kind\": ");
    const auto window = open();
    EXPECT_EQ(table(*window).topLevelItemCount(), 0);

    answer = scanner::AllowlistRequest{.kind = scanner::AllowlistKind::host, .match = "b.example"};
    click(*window, "allowlist_add");
    // Opening raised no message. The notice about the kept copy comes with the first write, ahead
    // of the success message.
    EXPECT_THAT(titles, ElementsAre("Documento conservato", "Aggiunto"));
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        kept =
            kept || entry.path().filename().string().starts_with("custom_allowlist.json.damaged-");
    }
    EXPECT_TRUE(kept);

    // Written behind the open window, whose table knows only "b.example". The add must start from
    // the document on disk: two entries plus one make three, there and in the table.
    write_bytes(
        paths.allowlist_file,
        R"([{"match": "b.example", "kind": "host"}, {"match": "c.example", "kind": "host"}])");
    answer->match = "d.example";
    click(*window, "allowlist_add");
    EXPECT_EQ(Json::parse(read_bytes(paths.allowlist_file)).size(), 3u);
    EXPECT_EQ(table(*window).topLevelItemCount(), 3);

    std::filesystem::remove(paths.allowlist_file);
    // A folder in the document's place makes the write fail whatever the user's permissions.
    // "Errore" must then stand alone, with no "Aggiunto" after it.
    std::filesystem::create_directory(paths.allowlist_file);
    answer->match = "e.example";
    titles.clear();
    click(*window, "allowlist_add");
    EXPECT_THAT(titles, ElementsAre("Errore"));
}

}  // namespace
}  // namespace tavrion::manager

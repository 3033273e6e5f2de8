// The control panel on documents it cannot read or write.
//
// Documents it cannot read (empty, truncated, not UTF-8, a byte-order mark, a
// NUL byte, nested too deep, 100 MB and unfinished): it opens with empty
// fields and an empty list and leaves both files as they are; it creates only
// missing documents, and replaces an unreadable one only when the user
// applies, after keeping it beside the new one and saying so.
//
// Documents it cannot write: every failure is shown with the system's
// reason, and the closing box of an apply says what was saved and what was
// not. Tests run as root, so permission bits would not stop a write: a folder
// in a document's place, or a file in the data folder's place, does.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "control_panel/testing/fake_key_store.h"
#include "control_panel/window/tavrion_enterprise_panel.h"
#include "storage/json_document.h"
#include "storage/testing/damaged_documents.h"
#include "storage/testing/large_blacklist.h"

namespace tavrion::control_panel {
namespace {

using storage::testing::DamagedDocuments;
using storage::testing::file_holds;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;
using window_support::MessageKind;

struct ShownMessage {
    MessageKind kind;
    std::string title;
    std::string text;
};

// A panel on `paths` whose store and message boxes stay in the test.
class PanelOnDataFolder {
  public:
    explicit PanelOnDataFolder(const storage::DataPaths& paths)
        : panel_(root_,
                 PanelOptions{paths, program_folder_.path(), store_.access(),
                              [this](QWidget*, const window_support::Message& message) {
                                  messages.push_back({message.kind, message.title.toStdString(),
                                                      message.text.toStdString()});
                              }}) {
        root_.show();
    }

    QMainWindow& root() { return root_; }
    TavrionEnterprisePanel& panel() { return panel_; }
    QListWidget& list() const {
        return *root_.findChild<QListWidget*>(QStringLiteral("blacklist_listbox"));
    }
    QLineEdit& entry() const {
        return *root_.findChild<QLineEdit*>(QStringLiteral("blacklist_entry"));
    }

    void add(const char* typed) {
        entry().setText(QString::fromUtf8(typed));
        QTest::mouseClick(root_.findChild<QPushButton*>(QStringLiteral("add_button")),
                          Qt::LeftButton);
    }

    // Every settings field shows the empty text, the list has no row and the
    // dashboard counts no entry.
    void expect_empty_form() const {
        for (const QLineEdit* field : root_.findChildren<QLineEdit*>()) {
            EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
        }
        EXPECT_EQ(list().count(), 0);
        EXPECT_EQ(root_.findChild<QLabel*>(QStringLiteral("blacklist_count"))->text(),
                  QStringLiteral("0"));
    }

    bool showed(const char* title) const {
        for (const ShownMessage& message : messages) {
            if (message.title == title) {
                return true;
            }
        }
        return false;
    }

    std::vector<ShownMessage> messages;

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

// The file a kept-copy warning names, which must hold `bytes`.
void expect_kept(const ShownMessage& message, const std::filesystem::path& document,
                 const std::string& bytes) {
    EXPECT_EQ(message.kind, MessageKind::warning);
    EXPECT_EQ(message.title, "Documento conservato");
    const std::string marker = "conservato come ";
    const auto at = message.text.find(marker);
    ASSERT_NE(at, std::string::npos) << message.text;
    std::string kept = message.text.substr(at + marker.size());
    kept.pop_back();  // the full stop
    EXPECT_EQ(std::filesystem::path(kept).parent_path(), document.parent_path());
    EXPECT_NE(message.text.find(document.string()), std::string::npos);
    EXPECT_TRUE(file_holds(kept, bytes)) << kept;
}

class PanelOnDamagedDocuments : public ::testing::TestWithParam<DamagedDocuments> {};

TEST_P(PanelOnDamagedDocuments, OpensEmptyAndOnApplyKeepsTheDocumentsBesideTheNewOnes) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const auto written = storage::testing::write_documents(paths, GetParam());

    PanelOnDataFolder window(paths);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.root()));
    window.expect_empty_form();
    EXPECT_TRUE(file_holds(paths.settings_file, written.settings));
    EXPECT_TRUE(file_holds(paths.blacklist_file, written.blacklist));
    EXPECT_TRUE(window.messages.empty());

    // The files hold the panel's empty form and its empty list; what they
    // held before is kept beside them, and the user is told where.
    window.panel().save_all_settings();
    ASSERT_EQ(window.messages.size(), 3u);
    expect_kept(window.messages[0], paths.settings_file, written.settings);
    expect_kept(window.messages[1], paths.blacklist_file, written.blacklist);
    EXPECT_EQ(window.messages[2].title, "Deploy Completato");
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
    write_bytes(paths.settings_file, damaged_settings);

    const PanelOnDataFolder window(paths);
    window.expect_empty_form();
    EXPECT_EQ(read_bytes(paths.settings_file), damaged_settings);
    EXPECT_EQ(read_bytes(paths.blacklist_file), "[]");
}

TEST(DocumentFault, AnAddOnADamagedBlacklistKeepsItAndSaysSo) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    PanelOnDataFolder window(paths);
    const std::string damaged = "[\"a.com\", \"b.com\"";
    write_bytes(paths.blacklist_file, damaged);
    window.add("new.example");
    ASSERT_EQ(window.messages.size(), 1u);
    expect_kept(window.messages[0], paths.blacklist_file, damaged);
    EXPECT_EQ(read_bytes(paths.blacklist_file),
              storage::document_text(storage::Json::array({"new.example"})));
    EXPECT_EQ(window.list().count(), 1);
}

// A list of 700,000 domains (21.7 MB) was shown empty and the apply wrote
// "[]" over it.
TEST(DocumentFault, ABlacklistAboveTheSettingsBoundIsListedAndSavedWhole) {
    TemporaryFolder folder;
    const storage::DataPaths paths = storage::data_paths_in(folder.path());
    const std::string text = storage::testing::large_blacklist_text();
    write_bytes(paths.blacklist_file, text);

    PanelOnDataFolder window(paths);
    const auto entries = static_cast<int>(storage::testing::kLargeBlacklistEntries);
    EXPECT_EQ(window.list().count(), entries);
    EXPECT_EQ(window.list().item(entries - 1)->text().toStdString(),
              storage::testing::large_blacklist_entry(entries - 1));
    window.panel().save_all_settings();
    EXPECT_EQ(window.messages.back().title, "Deploy Completato");
    EXPECT_TRUE(file_holds(paths.blacklist_file, text));
    EXPECT_EQ(window.list().count(), entries);
}

// Each row makes one write fail in a way that stops root too.
TEST(DocumentFault, AFailedWriteIsShownWithItsReasonAndNeverAsSuccess) {
    struct Case {
        const char* name;
        void (*block)(const storage::DataPaths& paths);
        std::errc reason;
        bool settings_saved;
        bool blacklist_saved;
        bool allowlist_saved;
    };
    const std::vector<Case> cases{
        {"a folder in the settings' place",
         [](const storage::DataPaths& paths) {
             std::filesystem::remove(paths.settings_file);
             std::filesystem::create_directory(paths.settings_file);
         },
         std::errc::is_a_directory, false, true, true},
        {"a folder in the blacklist's place",
         [](const storage::DataPaths& paths) {
             std::filesystem::remove(paths.blacklist_file);
             std::filesystem::create_directory(paths.blacklist_file);
         },
         std::errc::is_a_directory, true, false, true},
        {"a folder in the allowlist's place",
         [](const storage::DataPaths& paths) {
             std::filesystem::create_directory(paths.allowlist_file);
         },
         std::errc::is_a_directory, true, true, false},
        {"a file in the data folder's place",
         [](const storage::DataPaths& paths) {
             std::filesystem::remove_all(paths.folder);
             write_bytes(paths.folder, "not a folder");
         },
         std::errc::not_a_directory, false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TemporaryFolder base;
        const storage::DataPaths paths = storage::data_paths_in(base / "Tavrion");
        std::filesystem::create_directory(paths.folder);
        write_bytes(paths.blacklist_file, R"(["a.com"])");
        PanelOnDataFolder window(paths);
        row.block(paths);

        const std::string reason = std::make_error_code(row.reason).message();
        window.add("new.example");
        if (!row.blacklist_saved) {
            // The list shows what the document holds; the field keeps the text.
            ASSERT_EQ(window.messages.size(), 1u);
            EXPECT_EQ(window.messages[0].kind, MessageKind::error);
            EXPECT_EQ(window.messages[0].text, reason);
            EXPECT_EQ(window.list().count(), 1);
            EXPECT_EQ(window.entry().text(), QStringLiteral("new.example"));
        }

        window.messages.clear();
        window.panel().save_all_settings();
        ASSERT_EQ(window.messages.size(), 1u);
        const ShownMessage& closing = window.messages[0];
        EXPECT_EQ(closing.kind, MessageKind::error);
        EXPECT_EQ(closing.title, "Deploy non completato");
        EXPECT_FALSE(window.showed("Deploy Completato"));
        EXPECT_NE(closing.text.find(reason), std::string::npos) << closing.text;
        EXPECT_EQ(closing.text.find("Impostazioni salvate") != std::string::npos,
                  row.settings_saved)
            << closing.text;
        EXPECT_EQ(closing.text.find("Blacklist salvata") != std::string::npos, row.blacklist_saved)
            << closing.text;
        EXPECT_EQ(closing.text.find("Allowlist salvata") != std::string::npos, row.allowlist_saved)
            << closing.text;
        EXPECT_NE(closing.text.find("Chiavi API salvate"), std::string::npos);
    }
}

}  // namespace
}  // namespace tavrion::control_panel

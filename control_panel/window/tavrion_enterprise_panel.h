#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "control_panel/api_key_fields.h"
#include "control_panel/enterprise_json_parser.h"
#include "control_panel/panel_blacklist.h"
#include "control_panel/panel_pages.h"
#include "storage/credential_store.h"
#include "storage/data_folder.h"
#include "window_support/allowlist_list.h"
#include "window_support/message_presenter.h"
#include "window_support/unlocked_write.h"

// The control panel's window: its options and the window itself, a shell
// over the panel's widget-free rules (panel pages, texts, key fields and the
// blacklist list).

class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QStackedWidget;
class QWidget;

namespace tavrion::control_panel {

struct PanelOptions {
    storage::DataPaths paths;
    // Where `tavrion_manager` is started from: the folder of this program.
    std::filesystem::path program_folder;
    // The credential store; nothing means the platform's store.
    std::optional<KeyStoreAccess> key_store;
    // Message boxes owned by the window.
    window_support::MessagePresenter present_message = window_support::show_modal_message;
    // The allowlist dialog of the blacklist page's allowlist.
    window_support::AllowlistAsker ask_allowlist_entry = window_support::ask_allowlist_entry;
    // How long a write waits for a document another program is writing.
    window_support::LockPolling lock_polling{};
};

// Options for the real program on the given data folder.
PanelOptions default_panel_options(storage::DataPaths paths);

// The administration window: settings fields, API keys in the credential
// store, the blacklist and a small dashboard, on a dark sidebar layout built
// onto `root`. Everything runs on the UI thread.
//
// The panel's design names its steps, and the code keeps those names as they
// are: the build and load steps with a leading underscore (`_build_layout`,
// `_build_settings_form`, `_load_blacklist_data`...), the three actions,
// `show_frame`, and the members `inputs_`, `frames_`, `blacklist_listbox_`,
// `blacklist_entry_` and `main_content_`. Helpers of our own have plain names.
class TavrionEnterprisePanel {
  public:
    TavrionEnterprisePanel(QMainWindow& root, PanelOptions options);
    ~TavrionEnterprisePanel();
    TavrionEnterprisePanel(const TavrionEnterprisePanel&) = delete;
    TavrionEnterprisePanel& operator=(const TavrionEnterprisePanel&) = delete;

    // The action of "💾 Applica Tutto".
    void save_all_settings();
    // The action of "Aggiungi...".
    void add_blacklist_item();
    // The action of "Rimuovi Selezionato".
    void remove_blacklist_item();
    void show_frame(PageId shown);

  private:
    // One settings field; the object name of its widget is its flat key.
    struct Input {
        std::string key;
        bool is_list = false;  // a list of texts, shown and typed separated by commas
        QLineEdit* line_edit = nullptr;
        QComboBox* combo_box = nullptr;
        bool store_answered = false;  // for key fields: whether the store could be read

        QString text() const;
        void set_text(const QString& text) const;
    };

    void _setup_styles();
    void _build_layout();
    QFrame* _create_page(const QString& title, const QString& description);
    void _build_dashboard(QFrame* page);
    void _build_settings_form(QFrame* page, std::span<const FieldSpec> fields);
    void _build_settings_form_mixed(QFrame* page);
    void _build_blacklist_manager(QFrame* page);
    void _load_settings_data();
    void _load_blacklist_data();

    QWidget* build_sidebar();
    void build_page_content(PageId id, QFrame* page);
    void refresh_list();
    void add_form(QFrame* page, std::span<const FieldSpec> fields, bool with_descriptions);
    void add_form_row(QFrame* form, const FieldSpec& field, bool with_description);
    void start_blacklist_manager() const;
    // Runs a change of the documents once their locks are free; past the
    // bound, the "Errore" box says another program is writing them.
    void write_unlocked(std::vector<std::filesystem::path> documents, std::function<void()> write);
    // Warns that a document that could not be read was kept beside the new
    // one, when it was.
    void report_kept_copy(const std::filesystem::path& file,
                          const storage::DocumentUpdate& update) const;
    // Shows the kept copy and the failure of a blacklist write; true when it
    // was written.
    bool report_write(const storage::DocumentUpdate& update) const;

    QMainWindow& root_;
    PanelOptions options_;
    QList<QWidget*> write_buttons_;
    std::optional<storage::CredentialStore> own_store_;
    KeyStoreAccess key_store_;
    EnterpriseJSONParser settings_db_;
    EnterpriseJSONParser blacklist_db_;
    std::optional<PanelBlacklist> blacklist_;
    // Beside the blacklist on its page.
    std::unique_ptr<window_support::AllowlistList> allowlist_;
    std::vector<Input> inputs_;
    QListWidget* blacklist_listbox_ = nullptr;
    QLineEdit* blacklist_entry_ = nullptr;
    std::vector<std::pair<PageId, QFrame*>> frames_;
    QStackedWidget* main_content_ = nullptr;
};

}  // namespace tavrion::control_panel

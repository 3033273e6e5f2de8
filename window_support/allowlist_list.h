#pragma once

#include <functional>

#include "scanner/allowlist/allowlist_editor.h"
#include "storage/json_document.h"
#include "window_support/allowlist_dialog.h"
#include "window_support/message_presenter.h"

class QTreeWidget;
class QWidget;

// The allowlist as the manager's tab and the control panel's page show it:
// the entries (expired ones marked), an add button that opens the allowlist
// dialog and a remove button. The document work is AllowlistEditor's.
namespace tavrion::window_support {

struct AllowlistListOptions {
    MessagePresenter present_message = show_modal_message;
    AllowlistAsker ask_entry = ask_allowlist_entry;
    std::function<scanner::UtcTime()> now = scanner::utc_now;
};

class AllowlistList {
  public:
    // The widget belongs to `parent`.
    AllowlistList(QWidget& parent, scanner::AllowlistEditor editor,
                  AllowlistListOptions options = {});

    QWidget& widget() { return *widget_; }
    scanner::AllowlistEditor& editor() { return editor_; }

    // The button "➕ Aggiungi…": the dialog, then one entry written at once.
    void add_entry();
    // The button "🗑️ Rimuovi": the selected entry.
    void remove_entry();
    void refresh();

  private:
    // The kept copy and the system's reason, as every editor reports them;
    // true when the change was written.
    bool report_write(const storage::DocumentUpdate& update);

    scanner::AllowlistEditor editor_;
    AllowlistListOptions options_;
    QWidget* widget_ = nullptr;
    QTreeWidget* table_ = nullptr;
};

}  // namespace tavrion::window_support

#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QWidget>

#include "manager/blacklist_editor.h"
#include "window_support/allowlist_list.h"
#include "window_support/message_presenter.h"
#include "window_support/unlocked_write.h"

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace tavrion::manager {

// The window of `tavrion_manager`: a tab with the blacklist as a list, an
// entry field and the add and remove buttons, and a tab with the allowlist
// beside it (its document in the same folder). The document work is
// BlacklistEditor's and AllowlistEditor's; this class only wires them to the
// widgets.
class BlacklistManagerWindow {
  public:
    explicit BlacklistManagerWindow(
        const std::filesystem::path& db_file,
        window_support::MessagePresenter present_message = window_support::show_modal_message,
        window_support::AllowlistAsker ask_allowlist_entry = window_support::ask_allowlist_entry,
        window_support::QuestionAsker ask_question = window_support::ask_question,
        window_support::LockPolling lock_polling = {});
    BlacklistManagerWindow(const BlacklistManagerWindow&) = delete;
    BlacklistManagerWindow& operator=(const BlacklistManagerWindow&) = delete;

    QWidget& widget() { return window_; }
    void show() { window_.show(); }

  private:
    void build_heading(QVBoxLayout& layout);
    void build_list_area(QVBoxLayout& layout);
    void build_entry_area(QVBoxLayout& layout);
    void build_button_row(QVBoxLayout& layout);

    void refresh_list();
    void add_site();
    // A site the scanner could not compile is stored only when the user
    // says so, having read why.
    bool confirm_unusable_pattern(const std::string& site);
    void remove_site();
    // Shows what the user must know about a write: the kept copy of a
    // document that could not be read, and the system's reason when nothing
    // was written. True when the change was written.
    bool report_write(const storage::DocumentUpdate& update);
    // Runs a change of the document once its lock is free; past the bound,
    // the "Errore" box says another program is writing it.
    void write_unlocked(std::function<void()> write);

    BlacklistEditor editor_;
    window_support::MessagePresenter present_message_;
    window_support::QuestionAsker ask_question_;
    window_support::LockPolling lock_polling_;
    QWidget window_;
    QList<QWidget*> buttons_;
    QListWidget* list_ = nullptr;
    QLineEdit* entry_ = nullptr;
    std::unique_ptr<window_support::AllowlistList> allowlist_;
};

}  // namespace tavrion::manager

#pragma once

#include <filesystem>
#include <functional>

#include <QString>
#include <QWidget>

#include "manager/blacklist_editor.h"

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace tavrion::manager {

enum class MessageKind { information, warning, error };

struct Message {
    MessageKind kind;
    QString title;
    QString text;
};

// Shows one message box that belongs to `owner` and returns when it is
// closed. Tests record the messages instead.
using MessagePresenter = std::function<void(QWidget& owner, const Message& message)>;

// A modal information, warning or error box with a single OK button.
void show_modal_message(QWidget& owner, const Message& message);

// The window of `tavrion_manager`: the blacklist as a list, an entry field
// and the add and remove buttons. The document work is BlacklistEditor's;
// this class only wires it to the widgets.
class BlacklistManagerWindow {
  public:
    explicit BlacklistManagerWindow(std::filesystem::path db_file,
                                    MessagePresenter present_message = show_modal_message);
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
    void remove_site();
    void report_failed_write(const storage::WriteOutcome& outcome);

    BlacklistEditor editor_;
    MessagePresenter present_message_;
    QWidget window_;
    QListWidget* list_ = nullptr;
    QLineEdit* entry_ = nullptr;
};

}  // namespace tavrion::manager

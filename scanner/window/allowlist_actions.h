#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "scanner/finding.h"
#include "window_support/allowlist_dialog.h"
#include "window_support/message_presenter.h"

class QMainWindow;
class QPoint;
class QPushButton;
class QString;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrion::scanner::window {

struct AllowlistActionOptions {
    window_support::MessagePresenter present_message = window_support::show_modal_message;
    window_support::AllowlistAsker ask_entry = window_support::ask_allowlist_entry;
    window_support::QuestionAsker ask_question = window_support::ask_question;
    std::function<UtcTime()> now = utc_now;
};

// The scanner window's two ways of correcting a false positive: the findings
// table's context-menu action "Segna come falso positivo…" on a row, and the
// button "Considera attendibile…" after a scan. Both open the allowlist
// dialog, write the entry at once under the document's lock, and offer to
// scan again.
class AllowlistActions {
  public:
    AllowlistActions(QMainWindow& window, QTreeWidget& findings_table, QPushButton& trust_button,
                     std::filesystem::path allowlist_file, AllowlistActionOptions options,
                     std::function<void()> scan_again);

    // What the last completed scan was about: the URL as typed, and its
    // Findings in table order.
    void scan_finished(const std::string& typed_url, const Findings& findings);
    // Nothing to correct while a scan runs or after the blacklist stopped it.
    void clear();

    // The context-menu action on the table's row `row`.
    void mark_false_positive(int row);
    // The button "Considera attendibile…".
    void trust_site();

  private:
    void show_menu(const QPoint& position);
    void ask_and_add(const std::vector<std::string>& ticked);
    window_support::AllowlistDialogSetup setup(const std::vector<std::string>& ticked) const;

    QMainWindow& window_;
    QTreeWidget& table_;
    QPushButton& trust_button_;
    std::filesystem::path allowlist_file_;
    AllowlistActionOptions options_;
    std::function<void()> scan_again_;
    std::string typed_url_;
    Findings findings_;
};

// A row's tooltip for a Finding that the allowlist allowed: the entry.
QString allowed_finding_tooltip(const Finding& finding);

// Greys the row of a Finding that the allowlist allowed.
void show_as_allowed(QTreeWidgetItem& row);

}  // namespace tavrion::scanner::window

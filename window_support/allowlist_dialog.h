#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scanner/allowlist/allowlist_editor.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The one small dialog in which every window asks what to trust: scope,
// match, the Findings concerned, duration and a note.
namespace tavrion::window_support {

// One scope the dialog offers, with the match it proposes for it.
struct AllowlistScope {
    scanner::AllowlistKind kind;
    std::string proposed_match;  // empty: the user types it
};

struct AllowlistDialogSetup {
    std::vector<AllowlistScope> scopes;
    std::vector<std::string> findings;  // the names offered
    // The names ticked at the start; empty ticks the whole site.
    std::vector<std::string> ticked;
};

// The scopes every kind of entry, proposing nothing, for the editors where
// the user types the match.
std::vector<AllowlistScope> every_scope();

class AllowlistDialog {
  public:
    AllowlistDialog(QWidget* parent, const AllowlistDialogSetup& setup);
    ~AllowlistDialog();
    AllowlistDialog(const AllowlistDialog&) = delete;
    AllowlistDialog& operator=(const AllowlistDialog&) = delete;

    QDialog& dialog() { return *dialog_; }
    // What the fields say now.
    scanner::AllowlistRequest request() const;

  private:
    void build(const AllowlistDialogSetup& setup);
    void show_scope(int index);
    void keep_whole_site_exclusive(int changed_row);
    void allow_accept_when_something_is_ticked();

    std::unique_ptr<QDialog> dialog_;
    std::vector<AllowlistScope> scopes_;
    QComboBox* scope_ = nullptr;
    QLineEdit* match_ = nullptr;
    QListWidget* findings_ = nullptr;
    QComboBox* duration_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// Shows the dialog modally; nothing when the user cancels. Tests put their
// own answer in its place.
using AllowlistAsker = std::function<std::optional<scanner::AllowlistRequest>(
    QWidget* parent, const AllowlistDialogSetup& setup)>;
std::optional<scanner::AllowlistRequest> ask_allowlist_entry(QWidget* parent,
                                                             const AllowlistDialogSetup& setup);

}  // namespace tavrion::window_support

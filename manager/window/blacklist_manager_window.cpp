#include "manager/window/blacklist_manager_window.h"

#include <string>
#include <utility>

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "manager/blacklist_entry_text.h"
#include "storage/data_folder.h"
#include "window_support/document_messages.h"
#include "window_support/qt_text.h"
#include "window_support/window_startup.h"

namespace tavrion::manager {
namespace {

using window_support::MessageKind;
using window_support::to_qstring;

constexpr int kWidth = 450;
constexpr int kHeight = 380;
constexpr int kSideMargin = 20;
constexpr int kGap = 10;
constexpr int kEntryGap = 2;

constexpr auto kBackground = "#f8fafc";
constexpr auto kSelection = "#ef4444";
constexpr auto kFocusFrame = "#3b82f6";
constexpr auto kFontFamily = "Helvetica";

// Object names of the widgets the window acts on, by which tests find them
// whatever their captions.
constexpr auto kListName = "site_list";
constexpr auto kEntryName = "site_entry";

struct ButtonLook {
    QString text;
    const char* background;
    const char* object_name;
};

const ButtonLook kAddButton{QStringLiteral("\u2795 Aggiungi"), "#3b82f6", "add_button"};
const ButtonLook kRemoveButton{QStringLiteral("\U0001F5D1\uFE0F Rimuovi"), "#ef4444",
                               "remove_button"};

QFont helvetica(int point_size, bool bold = false) {
    QFont font(QString::fromLatin1(kFontFamily), point_size);
    font.setBold(bold);
    return font;
}

QFrame* plain_frame(QWidget& parent) {
    auto* frame = new QFrame(&parent);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

QPushButton* make_button(QWidget& parent, const ButtonLook& look) {
    auto* button = new QPushButton(look.text, &parent);
    button->setObjectName(QString::fromLatin1(look.object_name));
    button->setFont(helvetica(10, true));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                       " padding: 5px 10px; }")
            .arg(QString::fromLatin1(look.background)));
    return button;
}

}  // namespace

BlacklistManagerWindow::BlacklistManagerWindow(const std::filesystem::path& db_file,
                                               window_support::MessagePresenter present_message,
                                               window_support::AllowlistAsker ask_allowlist_entry,
                                               window_support::QuestionAsker ask_question,
                                               window_support::LockPolling lock_polling)
    : editor_(db_file),
      present_message_(std::move(present_message)),
      ask_question_(std::move(ask_question)),
      lock_polling_(lock_polling) {
    window_support::set_window_icon(window_);
    window_.setWindowTitle(QStringLiteral("Tavrion Administrator - Gestione Database"));
    window_.resize(kWidth, kHeight);
    QPalette palette = window_.palette();
    palette.setColor(QPalette::Window, QColor(QString::fromLatin1(kBackground)));
    window_.setPalette(palette);
    window_.setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(&window_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(&window_);
    tabs->setObjectName(QStringLiteral("manager_tabs"));
    outer->addWidget(tabs);

    auto* blacklist_page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(blacklist_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_heading(*layout);
    build_list_area(*layout);
    // The list is filled as soon as it exists, before the controls below it.
    refresh_list();
    build_entry_area(*layout);
    build_button_row(*layout);
    tabs->addTab(blacklist_page, QStringLiteral("Blacklist"));

    allowlist_ = std::make_unique<window_support::AllowlistList>(
        *tabs, scanner::AllowlistEditor(db_file.parent_path() / storage::kAllowlistFileName),
        window_support::AllowlistListOptions{.present_message = present_message_,
                                             .ask_entry = std::move(ask_allowlist_entry)});
    tabs->addTab(&allowlist_->widget(), QStringLiteral("Allowlist"));
}

void BlacklistManagerWindow::build_heading(QVBoxLayout& layout) {
    auto* heading =
        new QLabel(QStringLiteral("Elenco Domini Non Attendibili (Blacklist)"), &window_);
    heading->setFont(helvetica(12, true));
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, kGap, 0, kGap);
    layout.addWidget(heading);
}

void BlacklistManagerWindow::build_list_area(QVBoxLayout& layout) {
    QFrame* frame = plain_frame(window_);
    auto* frame_layout = new QHBoxLayout(frame);
    frame_layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);

    list_ = new QListWidget(frame);
    list_->setObjectName(QString::fromLatin1(kListName));
    list_->setFont(helvetica(10));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = list_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(QString::fromLatin1(kSelection)));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    list_->setPalette(palette);
    // The list keeps the platform's look; only the keyboard's presence shows.
    list_->setStyleSheet(QStringLiteral("QListWidget:focus { border: 2px solid %1; }")
                             .arg(QString::fromLatin1(kFocusFrame)));
    frame_layout->addWidget(list_);
    layout.addWidget(frame, 1);
}

void BlacklistManagerWindow::build_entry_area(QVBoxLayout& layout) {
    QFrame* frame = plain_frame(window_);
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(kSideMargin, kGap, kSideMargin, kGap);
    frame_layout->setSpacing(0);

    auto* label = new QLabel(QStringLiteral("Nuovo Dominio (es. example.com):"), frame);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frame_layout->addWidget(label);

    entry_ = new QLineEdit(frame);
    entry_->setObjectName(QString::fromLatin1(kEntryName));
    entry_->setFont(helvetica(11));
    // Enter adds, as the add button does.
    QObject::connect(entry_, &QLineEdit::returnPressed, &window_, [this] { add_site(); });
    frame_layout->addSpacing(kEntryGap);
    frame_layout->addWidget(entry_);
    frame_layout->addSpacing(kEntryGap);
    layout.addWidget(frame);
}

void BlacklistManagerWindow::build_button_row(QVBoxLayout& layout) {
    QFrame* frame = plain_frame(window_);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, kGap, 0, kGap);
    row->setSpacing(2 * kGap);
    QPushButton* add = make_button(*frame, kAddButton);
    QPushButton* remove = make_button(*frame, kRemoveButton);
    buttons_ = {add, remove};
    row->addStretch();
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    QObject::connect(add, &QPushButton::clicked, &window_, [this] { add_site(); });
    QObject::connect(remove, &QPushButton::clicked, &window_, [this] { remove_site(); });
    layout.addWidget(frame);
}

void BlacklistManagerWindow::refresh_list() {
    list_->clear();
    for (const storage::Json& entry : editor_.db_data()) {
        list_->addItem(to_qstring(entry_caption(entry)));
    }
}

void BlacklistManagerWindow::add_site() {
    const std::string site = site_to_add(entry_->text().toStdString());
    switch (editor_.check_new_site(site)) {
        case SiteCheck::nothing_to_add:
            return;
        case SiteCheck::already_present:
            refresh_list();
            present_message_(&window_, {MessageKind::warning, QStringLiteral("Attenzione"),
                                        QStringLiteral("Il sito è già presente.")});
            return;
        case SiteCheck::new_site:
            break;
    }
    if (!confirm_unusable_pattern(site)) {
        return;  // the field keeps the text, to correct it
    }
    const QString typed = entry_->text();
    write_unlocked([this, site, typed] {
        const storage::DocumentUpdate update = editor_.append_entry(site);
        refresh_list();
        if (!report_write(update)) {
            return;  // the field keeps the site, to try again
        }
        // What was typed while the write waited stays.
        if (entry_->text() == typed) {
            entry_->clear();
        }
        present_message_(
            &window_,
            {MessageKind::information, QStringLiteral("Aggiunto"),
             QStringLiteral("Dominio %1 aggiunto alla blacklist.").arg(to_qstring(site))});
    });
}

bool BlacklistManagerWindow::confirm_unusable_pattern(const std::string& site) {
    const std::string problem = pattern_problem(site);
    if (problem.empty()) {
        return true;
    }
    return ask_question_(
        &window_, QStringLiteral("Voce non valida"),
        QStringLiteral("La voce «%1» non è un'espressione regolare valida (%2): lo scanner la "
                       "ignorerà a ogni analisi.\n\nAggiungerla comunque?")
            .arg(to_qstring(site), to_qstring(problem)));
}

void BlacklistManagerWindow::remove_site() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        present_message_(&window_, {MessageKind::warning, QStringLiteral("Nessuna selezione"),
                                    QStringLiteral("Seleziona un sito da rimuovere.")});
        return;
    }
    const QString site = selected.front()->text();
    const int row = list_->row(selected.front());
    write_unlocked([this, site, row] {
        const storage::DocumentUpdate update = editor_.remove_entry(static_cast<std::size_t>(row));
        refresh_list();
        if (!report_write(update)) {
            return;
        }
        present_message_(&window_,
                         {MessageKind::information, QStringLiteral("Rimosso"),
                          QStringLiteral("Dominio %1 rimosso dalla blacklist.").arg(site)});
    });
}

void BlacklistManagerWindow::write_unlocked(std::function<void()> write) {
    window_support::write_when_unlocked(
        window_, {editor_.db_file()}, buttons_, std::move(write),
        [this](const std::filesystem::path& busy) {
            present_message_(&window_, window_support::busy_document_error(busy));
        },
        lock_polling_);
}

bool BlacklistManagerWindow::report_write(const storage::DocumentUpdate& update) {
    if (const auto warning = window_support::kept_copy_warning(editor_.db_file(), update)) {
        present_message_(&window_, *warning);
    }
    if (!update.written) {
        present_message_(&window_,
                         {MessageKind::error, QStringLiteral("Errore"), to_qstring(update.error)});
    }
    return update.written;
}

}  // namespace tavrion::manager

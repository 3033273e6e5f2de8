/*
 * Shows the allowlist as a table with an add and a remove button and turns each click into a
 * change of the editor's document. Both actions follow one path: get the input, change the
 * document through `editor_`, rebuild the table with `refresh`, then let `report_write` tell how
 * the write went; a success message needs its true result. Rows are rebuilt from
 * `editor_.entries()` in the editor's order, and removal finds its entry by that order. Dialogs,
 * messages and the clock come through `options_`, so a caller can replace them.
 */
#include "window_support/allowlist_list.h"

#include <utility>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "scanner/allowlist/allowlist_row.h"
#include "window_support/document_messages.h"
#include "window_support/qt_text.h"

namespace tavrion::window_support {
namespace {

// The number of headings sets the column count, and their order must match the texts that
// `refresh` gives each row.
const QStringList kHeadings{QStringLiteral("Voce"), QStringLiteral("Tipo"),
                            QStringLiteral("Segnalazioni"), QStringLiteral("Scadenza"),
                            QStringLiteral("Nota")};
// Must stay the column of "Voce": `remove_entry` reads the name for its closing message from it.
constexpr int kMatchColumn = 0;
constexpr int kMatchColumnWidth = 160;

const QString kAddCaption = QStringLiteral("\u2795 Aggiungi\u2026");
const QString kRemoveCaption = QStringLiteral("\U0001F5D1\uFE0F Rimuovi");
// Expired and ignored entries stay listed, greyed.
constexpr auto kInactiveColour = "#94a3b8";

QPushButton* button(const QString& caption, const char* name) {
    auto* made = new QPushButton(caption);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

}  // namespace

AllowlistList::AllowlistList(QWidget& parent, scanner::AllowlistEditor editor,
                             AllowlistListOptions options)
    : editor_(std::move(editor)), options_(std::move(options)), widget_(new QWidget(&parent)) {
    widget_->setObjectName(QStringLiteral("allowlist_list"));
    auto* column = new QVBoxLayout(widget_);
    // Made without a parent; adding it to the layout below hands it to `widget_`, which then owns
    // it.
    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("allowlist_table"));
    table_->setColumnCount(static_cast<int>(kHeadings.size()));
    table_->setHeaderLabels(kHeadings);
    table_->setRootIsDecorated(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setColumnWidth(kMatchColumn, kMatchColumnWidth);
    column->addWidget(table_, 1);

    auto* row = new QHBoxLayout;
    QPushButton* add = button(kAddCaption, "allowlist_add");
    QPushButton* remove = button(kRemoveCaption, "allowlist_remove");
    row->addStretch();
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    column->addLayout(row);
    // `widget_` is the context, so both connections end with it. The lambdas hold `this`, so this
    // object must stay in place for as long as the buttons can be clicked.
    QObject::connect(add, &QPushButton::clicked, widget_, [this] { add_entry(); });
    QObject::connect(remove, &QPushButton::clicked, widget_, [this] { remove_entry(); });
    refresh();
}

// Rebuilds every row, which also drops the selection. One `now` serves the whole pass, so entries
// with the same expiry are judged alike.
void AllowlistList::refresh() {
    table_->clear();
    const scanner::UtcTime now = options_.now();
    for (const storage::Json& value : editor_.entries()) {
        const scanner::AllowlistRow row = scanner::allowlist_row(value, now);
        // Giving the table as parent appends the row, so row n stands for entry n. Unusable
        // entries get a row too: leaving one out would shift the index that `remove_entry` passes
        // on.
        auto* item = new QTreeWidgetItem(
            table_, {to_qstring(row.match), to_qstring(row.kind), to_qstring(row.findings),
                     to_qstring(row.expiry), to_qstring(row.note)});
        if (!row.usable || row.expired) {
            for (int column = 0; column < table_->columnCount(); ++column) {
                item->setForeground(column, QColor(QString::fromLatin1(kInactiveColour)));
            }
        }
    }
}

void AllowlistList::add_entry() {
    const AllowlistDialogSetup setup{
        .scopes = every_scope(), .findings = scanner::allowable_finding_names(), .ticked = {}};
    const std::optional<scanner::AllowlistRequest> request =
        options_.ask_entry(widget_->window(), setup);
    if (!request) {
        return;
    }
    // Read after the dialog has returned; the same instant then serves both to make the entry and
    // to add it.
    const scanner::UtcTime now = options_.now();
    const scanner::NewAllowlistEntry made = scanner::new_allowlist_entry(*request, now);
    if (!made.entry) {
        options_.present_message(
            widget_->window(),
            {MessageKind::warning, QStringLiteral("Voce non valida"), to_qstring(made.problem)});
        return;
    }
    const scanner::AllowlistEditor::Addition addition = editor_.add(*made.entry, now);
    // Comes before any message, so the table behind an open box already shows the editor's present
    // entries, also after a refusal or a failed write.
    refresh();
    // A refusal ends the action here, so its update is not reported and a single warning is shown.
    if (!addition.refused.empty()) {
        options_.present_message(
            widget_->window(),
            {MessageKind::warning, QStringLiteral("Attenzione"), to_qstring(addition.refused)});
        return;
    }
    if (!report_write(addition.update)) {
        return;
    }
    options_.present_message(widget_->window(),
                             {MessageKind::information, QStringLiteral("Aggiunto"),
                              QStringLiteral("Voce %1 aggiunta all'allowlist.")
                                  .arg(to_qstring(scanner::entry_description(*made.entry)))});
}

void AllowlistList::remove_entry() {
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) {
        options_.present_message(widget_->window(),
                                 {MessageKind::warning, QStringLiteral("Nessuna selezione"),
                                  QStringLiteral("Seleziona una voce da rimuovere.")});
        return;
    }
    // Text and index are both taken before `refresh`, which deletes the selected item. The entry
    // goes by position rather than by text, so two rows that read the same are still told apart.
    const QString match = selected.front()->text(kMatchColumn);
    const int index = table_->indexOfTopLevelItem(selected.front());
    const storage::DocumentUpdate update = editor_.remove_at(static_cast<std::size_t>(index));
    refresh();
    if (!report_write(update)) {
        return;
    }
    options_.present_message(widget_->window(),
                             {MessageKind::information, QStringLiteral("Rimosso"),
                              QStringLiteral("Voce %1 rimossa dall'allowlist.").arg(match)});
}

// Can show two messages: the kept copy is reported whether or not the write succeeded, and a
// failed write adds its error. With a kept copy and `written` false, the user sees the warning,
// then the error, and the caller leaves out its success message.
bool AllowlistList::report_write(const storage::DocumentUpdate& update) {
    if (const auto warning = kept_copy_warning(editor_.file(), update)) {
        options_.present_message(widget_->window(), *warning);
    }
    if (!update.written) {
        options_.present_message(widget_->window(), {MessageKind::error, QStringLiteral("Errore"),
                                                     to_qstring(update.error)});
    }
    return update.written;
}

}  // namespace tavrion::window_support

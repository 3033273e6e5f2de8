#include "scanner/window/findings_table.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QResizeEvent>
#include <QStringList>
#include <QTreeWidget>

#include "text/terminal_text.h"
#include "window_support/qt_text.h"

namespace tavrion::scanner::window {
namespace {

using window_support::to_qstring;

constexpr int kNameColumn = 0;
constexpr int kImpactColumn = 1;
// Where a row keeps its Finding's evidence, one text per item.
constexpr int kEvidenceRole = Qt::UserRole;

const QString kNoFindingName = QStringLiteral("Nessuna anomalia termica");
const QString kNoFindingImpact = QStringLiteral("0");

const QString kCopyRow = QStringLiteral("Copia riga");
const QString kCopyAllRows = QStringLiteral("Copia tutte le righe");
const QString kCopyEvidence = QStringLiteral("Copia evidenze");

// The name on its own line, then the evidence, one item a line. The texts
// come partly from the scanned site, so they show as plain text, never as
// markup.
QString row_tooltip(const QString& name, const QStringList& evidence) {
    QStringList lines{QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>")};
    for (const QString& item : evidence) {
        lines.append(item.toHtmlEscaped());
    }
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

// The longest name shows whole when the pane has room beside the impact
// column; where it has not, names are elided and whole in the tooltip.
void fit_name_column(QTreeWidget& table) {
    const int room = table.viewport()->width() - table.columnWidth(kImpactColumn);
    table.resizeColumnToContents(kNameColumn);
    const int wanted = table.columnWidth(kNameColumn);
    table.setColumnWidth(kNameColumn, std::max(kFindingNameColumnWidth, std::min(wanted, room)));
}

// Fits the name column again whenever the table's visible width changes:
// the pane is laid out anew after a scan (the summary's labels change) and
// whenever the user drags the divider or resizes the window.
class NameColumnFitter : public QObject {
  public:
    explicit NameColumnFitter(QTreeWidget& table) : QObject(&table), table_(table) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize &&
            static_cast<QResizeEvent*>(event)->oldSize().width() !=
                static_cast<QResizeEvent*>(event)->size().width()) {
            fit_name_column(table_);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeWidget& table_;
};

QTreeWidgetItem* add_row(QTreeWidget& table, const QString& name, const QString& impact,
                         const QStringList& evidence) {
    auto* row = new QTreeWidgetItem(&table, {name, impact});
    row->setTextAlignment(kImpactColumn, Qt::AlignCenter);
    row->setData(kNameColumn, kEvidenceRole, evidence);
    const QString tooltip = row_tooltip(name, evidence);
    row->setToolTip(kNameColumn, tooltip);
    row->setToolTip(kImpactColumn, tooltip);
    return row;
}

QString row_text(const QTreeWidgetItem& row) {
    return row.text(kNameColumn) + QLatin1Char('\t') + row.text(kImpactColumn);
}

QString all_rows_text(const QTreeWidget& table) {
    QStringList lines;
    for (int index = 0; index < table.topLevelItemCount(); ++index) {
        lines.append(row_text(*table.topLevelItem(index)));
    }
    return lines.join(QLatin1Char('\n'));
}

QString evidence_text(const QTreeWidgetItem& row) {
    return row.data(kNameColumn, kEvidenceRole).toStringList().join(QLatin1Char('\n'));
}

void copy_text(const QString& text) {
    QApplication::clipboard()->setText(text);
}

}  // namespace

void fill_findings_table(QTreeWidget& table, const Findings& findings) {
    table.clear();
    for (const Finding& finding : heaviest_first(findings)) {
        QStringList evidence;
        for (const std::string& item : finding.evidence) {
            evidence.append(to_qstring(text::one_line(item)));
        }
        add_row(table, to_qstring(text::one_line(finding.name)), to_qstring(finding.impact),
                evidence);
    }
    if (findings.empty()) {
        add_row(table, kNoFindingName, kNoFindingImpact, {});
    }
    fit_name_column(table);
}

void keep_name_column_fitted(QTreeWidget& table) {
    table.viewport()->installEventFilter(new NameColumnFitter(table));
}

QMenu* make_findings_menu(QTreeWidget& table) {
    auto* menu = new QMenu(&table);
    menu->setObjectName(QString::fromLatin1(kFindingsMenuName));
    QObject::connect(menu->addAction(kCopyRow), &QAction::triggered, &table, [&table] {
        if (const QTreeWidgetItem* row = table.currentItem()) {
            copy_text(row_text(*row));
        }
    });
    QObject::connect(menu->addAction(kCopyAllRows), &QAction::triggered, &table,
                     [&table] { copy_text(all_rows_text(table)); });
    QObject::connect(menu->addAction(kCopyEvidence), &QAction::triggered, &table, [&table] {
        if (const QTreeWidgetItem* row = table.currentItem()) {
            copy_text(evidence_text(*row));
        }
    });
    return menu;
}

}  // namespace tavrion::scanner::window

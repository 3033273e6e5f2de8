#pragma once

#include "scanner/finding.h"

class QMenu;
class QTreeWidget;

// The scanner window's table of Findings: one row per Finding, the heaviest
// impact first, and a menu to copy what it shows.
namespace tavrion::scanner::window {

// The name column's width before any scan, and the least it keeps.
inline constexpr int kFindingNameColumnWidth = 180;

// Replaces the rows by `findings`, heaviest first, or by the one row of a scan
// without any; the name column widens to the longest name as far as the
// table has room beside the impact column. Each row's tooltip holds the full
// name and the evidence.
void fill_findings_table(QTreeWidget& table, const Findings& findings);

// Applies that width rule again whenever the table's width changes.
void keep_name_column_fitted(QTreeWidget& table);

// The object name of the table's copy menu.
inline constexpr const char* kFindingsMenuName = "findings_menu";

// Makes the menu "Copia riga", "Copia tutte le righe", "Copia evidenze" as a
// child of the table, without opening it: the allowlist's right-button menu
// on the table shows these actions after its own. Returned for inspection.
QMenu* make_findings_menu(QTreeWidget& table);

}  // namespace tavrion::scanner::window

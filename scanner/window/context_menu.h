#pragma once

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextEdit;

namespace tavrion::scanner::window {

// Attaches the right-button edit menu: "Taglia", "Copia", "Incolla", a
// separator and "Seleziona Tutto" when `editable`, otherwise "Copia", a
// separator and "Seleziona Tutto". The menu is a child of the widget and opens
// at the pointer; it is returned for inspection.
QMenu* make_context_menu(QLineEdit& entry, bool editable = true);
QMenu* make_context_menu(QPlainTextEdit& pane, bool editable = true);
QMenu* make_context_menu(QTextEdit& pane, bool editable = true);

}  // namespace tavrion::scanner::window

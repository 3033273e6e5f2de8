/*
 * Builds the right-click edit menu for a line edit, a plain-text pane and a rich-text pane. The
 * public overloads all go through one template, which needs only cut, copy, paste and selectAll
 * from the widget. It fills the menu, turns on custom context menus for the widget and opens the
 * menu on each request.
 */
#include "scanner/window/context_menu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>

namespace tavrion::scanner::window {
namespace {

const QString kMenuStyle = QStringLiteral(
    "QMenu { background-color: #313244; color: #CFCFCF; border: 1px solid #45475A; }"
    "QMenu::item { padding: 4px 24px 4px 16px; background-color: transparent; }"
    "QMenu::item:selected { background-color: #45475A; color: #FFFFFF; }"
    "QMenu::separator { height: 1px; background-color: #45475A; margin: 3px 6px; }");

// The widget whose coordinates a context-menu request comes in: a scroll
// area reports them relative to its viewport.
QWidget& request_origin(QWidget& widget) {
    // A QLineEdit is no scroll area, so the cast gives null and the widget itself is the origin.
    // For the two panes, mapping from the pane instead would shift the menu by its frame.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) {
        return *area->viewport();
    }
    return widget;
}

template <typename TextWidget>
QMenu* attach_menu(TextWidget& widget, bool editable) {
    // The widget is the menu's parent and the context of each action's connection, so the lambdas
    // cannot run with a reference to a destroyed widget.
    auto* menu = new QMenu(&widget);
    menu->setStyleSheet(kMenuStyle);
    if (editable) {
        QObject::connect(menu->addAction(QStringLiteral("Taglia")), &QAction::triggered, &widget,
                         [&widget] { widget.cut(); });
    }
    QObject::connect(menu->addAction(QStringLiteral("Copia")), &QAction::triggered, &widget,
                     [&widget] { widget.copy(); });
    if (editable) {
        QObject::connect(menu->addAction(QStringLiteral("Incolla")), &QAction::triggered, &widget,
                         [&widget] { widget.paste(); });
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("Seleziona Tutto")), &QAction::triggered,
                     &widget, [&widget] { widget.selectAll(); });

    // Without this policy Qt shows the widget's built-in menu and never emits
    // customContextMenuRequested.
    widget.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&widget, &QWidget::customContextMenuRequested, menu,
                     [&widget, menu](const QPoint& position) {
                         // popup returns at once, unlike exec, so no nested event loop runs here.
                         menu->popup(request_origin(widget).mapToGlobal(position));
                     });
    return menu;
}

}  // namespace

QMenu* make_context_menu(QLineEdit& entry, bool editable) {
    return attach_menu(entry, editable);
}

QMenu* make_context_menu(QPlainTextEdit& pane, bool editable) {
    return attach_menu(pane, editable);
}

QMenu* make_context_menu(QTextEdit& pane, bool editable) {
    return attach_menu(pane, editable);
}

}  // namespace tavrion::scanner::window

/*
 * Checks the right-click menus that make_context_menu attaches to an editable entry and to
 * read-only text panes. The first two tests read the menu through items_of, fire its entries
 * through item and then compare the widget and the clipboard with what the entry should have done.
 * The clipboard belongs to the whole application, so the steps within a test build on what the
 * step before left there. The last test sends the event of a right click instead and checks where
 * the menu opens.
 */
#include "scanner/window/context_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "scanner/window/tests/window_test_support.h"

namespace tavrion::scanner::window {
namespace {

using ::testing::ElementsAre;

// The menu's items as texts, a separator as "---".
std::vector<QString> items_of(const QMenu& menu) {
    std::vector<QString> items;
    for (const QAction* action : menu.actions()) {
        items.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return items;
}

QAction& item(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return *action;
        }
    }
    // A missing entry fails the test, yet a reference must still be returned. The static action
    // has no text and nothing connected to it, so triggering it changes nothing.
    ADD_FAILURE() << "no item " << text.toStdString();
    static QAction missing;
    return missing;
}

TEST(ContextMenu, EntryMenuCutsCopiesPastesAndSelects) {
    QLineEdit entry;
    QMenu& menu = *make_context_menu(entry);
    EXPECT_THAT(items_of(menu), ElementsAre(QStringLiteral("Taglia"), QStringLiteral("Copia"),
                                            QStringLiteral("Incolla"), QStringLiteral("---"),
                                            QStringLiteral("Seleziona Tutto")));

    entry.setText(QStringLiteral("https://example.com/path"));
    item(menu, QStringLiteral("Seleziona Tutto")).trigger();
    EXPECT_EQ(entry.selectedText(), QStringLiteral("https://example.com/path"));
    // Cut acts on the selection made two lines above; the address it puts on the clipboard is what
    // the paste below inserts.
    item(menu, QStringLiteral("Taglia")).trigger();
    EXPECT_TRUE(entry.text().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://example.com/path"));

    entry.setText(QStringLiteral("[]"));
    entry.setCursorPosition(1);
    // With the cursor at 1, between the brackets, the paste must land inside them and not at the
    // end.
    item(menu, QStringLiteral("Incolla")).trigger();
    EXPECT_EQ(entry.text(), QStringLiteral("[https://example.com/path]"));

    entry.setSelection(1, 5);
    item(menu, QStringLiteral("Copia")).trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https"));
}

TEST(ContextMenu, ReadOnlyPaneCopiesItsWholeText) {
    QPlainTextEdit pane;
    pane.setReadOnly(true);
    pane.setPlainText(QStringLiteral("> [OK] uno\n> \n--- 2 ---\n> ⚠️ tre\n"));
    QMenu& menu = *make_context_menu(pane, false);
    EXPECT_THAT(items_of(menu), ElementsAre(QStringLiteral("Copia"), QStringLiteral("---"),
                                            QStringLiteral("Seleziona Tutto")));

    // Emptied first, so that the text found below can only come from this copy.
    QApplication::clipboard()->clear();
    item(menu, QStringLiteral("Seleziona Tutto")).trigger();
    item(menu, QStringLiteral("Copia")).trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("> [OK] uno\n> \n--- 2 ---\n> ⚠️ tre\n"));
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("> [OK] uno\n> \n--- 2 ---\n> ⚠️ tre\n"));
}

TEST(ContextMenu, RightClickOpensTheMenuAtThePointer) {
    QPlainTextEdit pane;
    pane.resize(300, 200);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QMenu& menu = *make_context_menu(pane, false);

    const QPoint inside(40, 30);
    const QPoint on_screen = pane.viewport()->mapToGlobal(inside);
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside, on_screen);
    // A scroll area receives its mouse and menu events through the viewport, so the event is sent
    // there and not to the pane.
    QApplication::sendEvent(pane.viewport(), &request);

    ASSERT_TRUE(test_support::process_events_until([&menu] { return menu.isVisible(); }));
    EXPECT_EQ(menu.pos(), on_screen);
    menu.close();
}

}  // namespace
}  // namespace tavrion::scanner::window

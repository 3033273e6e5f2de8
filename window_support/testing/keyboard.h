#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

// Keyboard use of a window under test; the window must be active.
namespace tavrion::window_support::testing {

// The object names of the widgets the keyboard reaches from `first` by
// pressing Tab `steps` times, `first` included.
inline std::vector<std::string> tab_order(QWidget& first, int steps) {
    first.setFocus();
    std::vector<std::string> order;
    for (int step = 0; step <= steps; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
            break;
        }
        order.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return order;
}

// The object names of the widgets on that Tab path that look the same with
// the keyboard as without it, so that nobody could follow Tab to them.
inline std::vector<std::string> hidden_focus(QWidget& first, int steps) {
    std::vector<QWidget*> path;
    first.setFocus();
    for (int step = 0; step < steps && QApplication::focusWidget() != nullptr; ++step) {
        path.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    std::vector<std::string> hidden;
    for (QWidget* widget : path) {
        widget->setFocus();
        const QImage focused = widget->grab().toImage();
        widget->clearFocus();
        const QImage unfocused = widget->grab().toImage();
        if (focused == unfocused) {
            hidden.push_back(widget->objectName().toStdString());
        }
    }
    return hidden;
}

}  // namespace tavrion::window_support::testing

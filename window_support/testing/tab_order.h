#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tavrion::window_support::testing {

// The object names of the widgets the keyboard reaches from `first` by
// pressing Tab `steps` times, `first` included; the window must be active.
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

}  // namespace tavrion::window_support::testing

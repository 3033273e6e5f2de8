#pragma once

#include <chrono>
#include <functional>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

namespace tavrion::scanner::window::test_support {

// Runs the event loop until `done` holds; false when it still does not after
// a minute, which is far beyond what a loaded machine needs.
inline bool process_events_until(const std::function<bool()>& done) {
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The widget of that type and object name inside `root`; a failure when
// there is none.
template <typename Widget>
Widget& named_child(QWidget& root, const char* name) {
    auto* widget = root.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
}

// The colour a widget's text is painted in, once its style sheet has applied.
inline QString text_colour(QWidget& widget) {
    widget.ensurePolished();
    return widget.palette().color(widget.foregroundRole()).name(QColor::HexRgb).toUpper();
}

}  // namespace tavrion::scanner::window::test_support

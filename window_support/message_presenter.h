#pragma once

#include <functional>

#include <QString>

class QWidget;

// The message boxes of the window programs, behind one seam.
namespace tavrion::window_support {

enum class MessageKind { information, warning, error };

struct Message {
    MessageKind kind;
    QString title;
    QString text;
};

// Shows one message box that belongs to `owner` and returns when it is
// closed; without an owner (no window is up yet) the box stands alone. Tests
// record the messages instead.
using MessagePresenter = std::function<void(QWidget* owner, const Message& message)>;

// A modal information, warning or error box with a single OK button.
void show_modal_message(QWidget* owner, const Message& message);

// Asks a question that `owner` waits on; true for yes. Tests answer it
// themselves.
using QuestionAsker =
    std::function<bool(QWidget* owner, const QString& title, const QString& text)>;

// A modal question box with the buttons Sì and No.
bool ask_question(QWidget* owner, const QString& title, const QString& text);

}  // namespace tavrion::window_support

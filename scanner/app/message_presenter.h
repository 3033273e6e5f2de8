#pragma once

#include <functional>

class QString;
class QWidget;

namespace tavrion::scanner::app {

enum class MessageKind { warning, information };

// Shows a modal message box over the window; tests put a recorder in its place.
using MessagePresenter = std::function<void(QWidget& parent, MessageKind kind, const QString& title,
                                            const QString& text)>;

void show_message_box(QWidget& parent, MessageKind kind, const QString& title, const QString& text);

}  // namespace tavrion::scanner::app

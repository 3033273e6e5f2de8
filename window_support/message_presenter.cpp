#include "window_support/message_presenter.h"

#include <QMessageBox>

namespace tavrion::window_support {

void show_modal_message(QWidget* owner, const Message& message) {
    switch (message.kind) {
        case MessageKind::information:
            QMessageBox::information(owner, message.title, message.text);
            return;
        case MessageKind::warning:
            QMessageBox::warning(owner, message.title, message.text);
            return;
        case MessageKind::error:
            QMessageBox::critical(owner, message.title, message.text);
            return;
    }
}

}  // namespace tavrion::window_support

#include "scanner/app/message_presenter.h"

#include <QMessageBox>
#include <QString>

namespace tavrion::scanner::app {

void show_message_box(QWidget& parent, MessageKind kind, const QString& title,
                      const QString& text) {
    switch (kind) {
        case MessageKind::warning:
            QMessageBox::warning(&parent, title, text);
            return;
        case MessageKind::information:
            QMessageBox::information(&parent, title, text);
            return;
    }
}

}  // namespace tavrion::scanner::app

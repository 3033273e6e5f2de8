#include "window_support/message_presenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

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

bool ask_question(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace tavrion::window_support

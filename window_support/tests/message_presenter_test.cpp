#include "window_support/message_presenter.h"

#include <gtest/gtest.h>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace tavrion::window_support {
namespace {

struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QWidget* parent = nullptr;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

// Shows the real box and closes it with its OK button once it is up,
// noting what it looked like.
ShownBox show_and_close(QWidget* owner, const Message& message) {
    ShownBox shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        poll.stop();
        shown = {box->icon(),         box->windowTitle(),     box->text(),
                 box->parentWidget(), box->standardButtons(), box->isModal()};
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    show_modal_message(owner, message);
    return shown;
}

TEST(ModalMessage, EachKindIsAModalBoxOfItsOwnerWithOneOkButton) {
    struct Case {
        MessageKind kind;
        QMessageBox::Icon icon;
    };
    const std::vector<Case> cases{{MessageKind::information, QMessageBox::Information},
                                  {MessageKind::warning, QMessageBox::Warning},
                                  {MessageKind::error, QMessageBox::Critical}};
    QWidget owner;
    owner.show();
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        const ShownBox shown =
            show_and_close(&owner, {row.kind, QStringLiteral("Titolo"), QStringLiteral("Testo è")});
        EXPECT_EQ(shown.icon, row.icon);
        EXPECT_EQ(shown.title, QStringLiteral("Titolo"));
        EXPECT_EQ(shown.text, QStringLiteral("Testo è"));
        EXPECT_EQ(shown.parent, &owner);
        EXPECT_EQ(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_TRUE(shown.modal);
    }
}

// The way a program tells of a fault before its window is up.
TEST(ModalMessage, WithoutAnOwnerTheBoxStandsAlone) {
    const ShownBox shown = show_and_close(
        nullptr, {MessageKind::error, QStringLiteral("Errore"), QStringLiteral("Testo")});
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.title, QStringLiteral("Errore"));
    EXPECT_EQ(shown.text, QStringLiteral("Testo"));
    EXPECT_EQ(shown.parent, nullptr);
    EXPECT_TRUE(shown.modal);
}

}  // namespace
}  // namespace tavrion::window_support

// Takes a screenshot of the allowlist dialog as a user meets it: the scanner
// window scans the address given, then its button "Considera attendibile…"
// opens the dialog, which is saved to the picture given and cancelled. Runs
// on a real display (scripts/screenshot-allowlist.sh starts Xvfb, a local
// site and a private keyring); the feed sync stays off, so the scan reaches
// the local site only.
#include <iostream>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "scanner/window/tavrion_scanner_app.h"
#include "storage/data_folder.h"

namespace {

using tavrion::scanner::window::ScannerAppOptions;
using tavrion::scanner::window::TavrionScannerApp;

constexpr int kScanLimitSeconds = 120;

// Fills the dialog as an administrator would, saves the whole screen (the
// dialog over the window) and cancels.
void take_picture(const QString& picture, bool& saved) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
        return;
    }
    auto* scope = dialog->findChild<QComboBox*>(QStringLiteral("allowlist_scope"));
    scope->setCurrentIndex(scope->findText(QStringLiteral("Host"), Qt::MatchStartsWith));
    dialog->findChild<QLineEdit*>(QStringLiteral("allowlist_note"))
        ->setText(QStringLiteral("Gestionale dello studio, verificato dall'IT"));
    QTest::qWait(300);
    saved = dialog->screen()->grabWindow(0).save(picture);
    dialog->reject();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: allowlist_screenshot <url> <picture.png>\n";
        return 2;
    }
    int toolkit_argc = 1;
    QApplication application(toolkit_argc, argv);
    const auto paths = tavrion::storage::data_paths_in(tavrion::storage::data_folder());
    tavrion::storage::ensure_folder(paths.folder);

    ScannerAppOptions options;
    options.sync_feeds = false;
    TavrionScannerApp app(paths, std::move(options));
    QMainWindow& window = app.window();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    window.findChild<QLineEdit*>(QStringLiteral("url_entry"))->setText(QString::fromUtf8(argv[1]));
    app.start_scan();
    for (int waited = 0; app.scan_running() && waited < kScanLimitSeconds * 10; ++waited) {
        QTest::qWait(100);
    }
    if (app.scan_running()) {
        std::cerr << "the scan did not end\n";
        return 1;
    }
    bool saved = false;
    const QString picture = QString::fromUtf8(argv[2]);
    QTimer::singleShot(1000, &window, [&] { take_picture(picture, saved); });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("trust_btn")), Qt::LeftButton);
    return saved ? 0 : 1;
}

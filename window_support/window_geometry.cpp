/*
 * Places a window at the size it last closed with, shrunk to fit its screen and centred there.
 * `place_on_screen` reads the saved size, lets `fit_to_area` limit it, and leaves a `SizeKeeper`
 * on the window to save the size on closing. All windows share one settings file in the data
 * folder and are told apart by name.
 */
#include "window_support/window_geometry.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace tavrion::window_support {
namespace {

// Title bar and borders, which the window's own size leaves out.
constexpr QSize kFrameAllowance{16, 40};
constexpr const char* kWindowSizesFileName = "tavrion_windows.ini";

// For "manager" the key is "manager/size", so each window has its own group in the shared file.
QString size_key(const QString& name) {
    return name + QStringLiteral("/size");
}

// Saves the window's size when it closes.
class SizeKeeper : public QObject {
  public:
    SizeKeeper(QWidget& window, QString file, QString name)
        : QObject(&window), window_(window), file_(std::move(file)), name_(std::move(name)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Close) {
            QSettings(file_, QSettings::IniFormat).setValue(size_key(name_), window_.size());
        }
        // False lets the window handle the event itself; true would swallow the close.
        return false;
    }

  private:
    QWidget& window_;
    QString file_;
    QString name_;
};

}  // namespace

// The room wins over the minimum, and the minimum over the wanted size. For 1000×700 with minimum
// 800×600 in 1280×680, the room is 1264×640, the minimum stays, and the size becomes 1000×640. The
// room is at least 1×1, so a tiny area gives no negative size.
FittedGeometry fit_to_area(QSize wanted, QSize minimum, const QRect& available) {
    const QSize room = (available.size() - kFrameAllowance).expandedTo(QSize(1, 1));
    const QSize lowest = minimum.boundedTo(room);
    const QSize size = wanted.expandedTo(lowest).boundedTo(room);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    return {frame, lowest};
}

std::filesystem::path window_sizes_file(const std::filesystem::path& data_folder) {
    return data_folder / kWindowSizesFileName;
}

void place_on_screen(QWidget& window, const std::filesystem::path& data_folder,
                     const QString& name) {
    const QString file = QString::fromStdString(window_sizes_file(data_folder).string());
    // Without a saved value this is an invalid size, and the window's present size is used below.
    const QSize saved = QSettings(file, QSettings::IniFormat).value(size_key(name)).toSize();
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    const QSize wanted = saved.isValid() ? saved : window.size();
    if (screen != nullptr) {
        const FittedGeometry fitted =
            fit_to_area(wanted, window.minimumSize(), screen->availableGeometry());
        // Must come before the geometry: with a minimum of 800×600 still set, Qt would enlarge a
        // fitted 667×320 again.
        window.setMinimumSize(fitted.minimum);
        window.setGeometry(fitted.frame);
    } else {
        window.resize(wanted);
    }
    // The window owns the keeper as its parent. Call this once per window, as each call adds
    // another.
    new SizeKeeper(window, file, name);
}

}  // namespace tavrion::window_support

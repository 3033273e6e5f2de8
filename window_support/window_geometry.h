#pragma once

#include <filesystem>

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Windows that open within the screen at any scale factor and come back at
// the size the user left them.
namespace tavrion::window_support {

struct FittedGeometry {
    QRect frame;    // the window's area, centred on the available area
    QSize minimum;  // the window's minimum, lowered where the area is smaller
};

// A window of `wanted` size and at least `minimum` on a screen whose free
// area (task bars left out) is `available`, all in the screen's logical
// pixels: no larger than the area less room for the window frame.
FittedGeometry fit_to_area(QSize wanted, QSize minimum, const QRect& available);

// Places the window on its screen: at the size saved for `name` in the data
// folder's window file when there is one, else at its current size, fitted
// to the screen either way. The size it has when it closes is saved there.
void place_on_screen(QWidget& window, const std::filesystem::path& data_folder,
                     const QString& name);

// The file in the data folder that keeps the windows' sizes.
std::filesystem::path window_sizes_file(const std::filesystem::path& data_folder);

}  // namespace tavrion::window_support

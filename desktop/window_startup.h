#pragma once

#include <filesystem>
#include <optional>

#include "storage/data_folder.h"

#include <QString>

#include <string>

class QWidget;

// Start-up steps shared by the three window programs.
namespace tavrion::desktop {

// Creates the data folder with its parents. When that fails, shows an error
// box naming the folder and the system's reason and returns nothing: the
// program then ends with a non-zero status, since it cannot work without it.
std::optional<storage::DataPaths> prepare_data_folder(
    const std::filesystem::path& folder = storage::data_folder());

// Uses the packaged icon for the window; a missing or unusable icon leaves the
// toolkit's default.
void set_window_icon(QWidget& window);

// The text of the error box shown when the data folder cannot be created.
QString data_folder_error_text(const std::filesystem::path& folder, const std::string& reason);

}  // namespace tavrion::desktop

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QString>

#include "storage/data_folder.h"
#include "storage/resource_path.h"
#include "window_support/message_presenter.h"

class QWidget;

// Start-up steps shared by the three window programs.
namespace tavrion::window_support {

// Creates the data folder with its parents. When that fails, presents an
// error naming the folder and the system's reason, owned by no window since
// none is up yet, and returns nothing: the program then ends with a non-zero
// status, since it cannot work without it.
std::optional<storage::DataPaths> prepare_data_folder(
    const std::filesystem::path& folder = storage::data_folder(),
    const MessagePresenter& present_message = show_modal_message);

// Uses the icon file for the window; a missing or unusable file leaves the
// toolkit's default.
void set_window_icon(QWidget& window, const std::filesystem::path& icon_file =
                                          storage::resource_path(storage::kIconFileName));

// The text of the error box shown when the data folder cannot be created.
QString data_folder_error_text(const std::filesystem::path& folder, const std::string& reason);

}  // namespace tavrion::window_support

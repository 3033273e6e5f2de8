#include "storage/data_folder.h"

#include <system_error>

#include "storage/platform.h"

namespace tavrion::storage {

std::filesystem::path data_folder_for(const std::optional<std::filesystem::path>& appdata,
                                      const std::filesystem::path& home) {
    return appdata.value_or(home) / kDataFolderName;
}

std::filesystem::path data_folder() {
    return data_folder_for(platform::environment_path("APPDATA"), platform::home_folder());
}

FolderOutcome ensure_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return {false, error.message()};
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return {false, std::make_error_code(std::errc::not_a_directory).message()};
    }
    return {true, {}};
}

DataPaths data_paths_in(const std::filesystem::path& folder) {
    return {folder, folder / kSettingsFileName, folder / kBlacklistFileName,
            folder / kAllowlistFileName};
}

}  // namespace tavrion::storage

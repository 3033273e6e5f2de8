#include "storage/resource_path.h"

#include <system_error>

#include "storage/platform.h"

namespace tavrion::storage {

std::filesystem::path resource_path_in(std::string_view file_name,
                                       const std::filesystem::path& executable_folder,
                                       const std::filesystem::path& working_folder) {
    const std::filesystem::path packaged = executable_folder / kPackagedResourceFolder;
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory(packaged, error) ? packaged : working_folder;
    return base / std::filesystem::path(std::u8string(file_name.begin(), file_name.end()));
}

std::filesystem::path resource_path(std::string_view file_name) {
    std::error_code error;
    return resource_path_in(file_name, platform::executable_folder(),
                            std::filesystem::current_path(error));
}

}  // namespace tavrion::storage

#include "storage/resource_path.h"

#include <array>
#include <system_error>

#include "storage/platform.h"

namespace tavrion::storage {
namespace {

// The folders, relative to the executable's, that hold a package's
// resources, the first one found winning.
constexpr std::array kResourceFolders{kPackagedResourceFolder, kInstalledResourceFolder};

std::filesystem::path resource_folder(const std::filesystem::path& executable_folder,
                                      const std::filesystem::path& working_folder) {
    for (const char* relative : kResourceFolders) {
        std::filesystem::path folder = (executable_folder / relative).lexically_normal();
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) {
            return folder;
        }
    }
    return working_folder;
}

}  // namespace

std::filesystem::path resource_path_in(std::string_view file_name,
                                       const std::filesystem::path& executable_folder,
                                       const std::filesystem::path& working_folder) {
    return resource_folder(executable_folder, working_folder) /
           std::filesystem::path(std::u8string(file_name.begin(), file_name.end()));
}

std::filesystem::path resource_path(std::string_view file_name) {
    std::error_code error;
    return resource_path_in(file_name, platform::executable_folder(),
                            std::filesystem::current_path(error));
}

}  // namespace tavrion::storage

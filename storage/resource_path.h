#pragma once

#include <filesystem>
#include <string_view>

// Packaged resources such as the window icon.
namespace tavrion::storage {

inline constexpr const char* kIconFileName = "Tavrion_new.ico";
// A program is packaged when this folder stands beside its executable file;
// the build and the installer put the resources there.
inline constexpr const char* kPackagedResourceFolder = "tavrion_resources";

// The full path of a resource: inside the packaged folder when the program
// is packaged, otherwise inside the current working folder. Only that one
// place is looked at; the file may be missing there.
std::filesystem::path resource_path(std::string_view file_name);

// The same rule with both folders given.
std::filesystem::path resource_path_in(std::string_view file_name,
                                       const std::filesystem::path& executable_folder,
                                       const std::filesystem::path& working_folder);

}  // namespace tavrion::storage

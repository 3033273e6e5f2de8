#pragma once

#include <filesystem>
#include <string_view>

// Packaged resources such as the window icon.
namespace tavrion::storage {

inline constexpr const char* kIconFileName = "Tavrion_new.ico";
// A program of the build folder is packaged when this folder stands beside
// its executable file; the build puts the resources there.
inline constexpr const char* kPackagedResourceFolder = "tavrion_resources";
// An installed program (the Debian package puts it in /usr/bin) finds its
// resources in this folder relative to its executable's folder.
inline constexpr const char* kInstalledResourceFolder = "../share/tavrion";

// The full path of a resource: inside the packaged folder beside the program
// when there is one, else inside the installed folder when there is one,
// otherwise inside the current working folder. Only that one place is looked
// at; the file may be missing there.
std::filesystem::path resource_path(std::string_view file_name);

// The same rule with both folders given.
std::filesystem::path resource_path_in(std::string_view file_name,
                                       const std::filesystem::path& executable_folder,
                                       const std::filesystem::path& working_folder);

}  // namespace tavrion::storage

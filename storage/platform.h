#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The few facts that differ between desktop platforms; one source file per
// platform implements them, chosen by the build.
namespace tavrion::storage::platform {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environment_variable(const char* name);

// The user's home folder.
std::filesystem::path home_folder();

// The line ending of text documents written on this platform.
std::string_view line_ending();

// Replaces the file at `path` with `bytes` in one step: the bytes go to a new
// file in the same folder, are flushed to the disk, and the new file is then
// renamed over the old one. On failure the old file is left as it was and the
// system's reason is returned; an empty text means success.
std::string replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The folder that holds the running program's executable file.
std::filesystem::path executable_folder();

}  // namespace tavrion::storage::platform

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The few facts that differ between desktop platforms; one source file per
// platform implements them, chosen by the build.
namespace tavrion::storage::platform {

// The value of an environment variable that names a file or folder, or
// nothing when it is not set. Windows keeps the environment in UTF-16 and it
// is read so: through the narrow code page a user name outside it would come
// out with "?" in place of its letters, naming another folder.
std::optional<std::filesystem::path> environment_path(const char* name);

// The user's home folder.
std::filesystem::path home_folder();

// The line ending of text documents written on this platform.
std::string_view line_ending();

// Replaces the file at `path` with `bytes` in one step: the bytes go to a new
// file in the same folder, named by storage/temporary_file_name.h, are flushed to the disk, and the
// new file is then renamed over the old one. On failure the old file is left as it was and the
// system's reason is returned; an empty text means success.
std::string replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// What read_regular_file found in a file's place.
enum class FileReadOutcome {
    read,
    missing,     // nothing at the path
    not_a_file,  // a folder, a symbolic link, a FIFO, a device or a socket
    too_large,   // more than the bound allows
    unreadable,  // the system's reason is given
};

struct RegularFileRead {
    FileReadOutcome outcome = FileReadOutcome::missing;
    std::string bytes;  // with FileReadOutcome::read
    std::string error;  // with FileReadOutcome::unreadable
};

// The bytes of the regular file at `path`, at most `max_bytes` of them. The
// file is opened without following a symbolic link in its place and without
// waiting, so that a FIFO or a device swapped in never blocks the reader;
// what was opened is then checked on the open file, which is the one read.
RegularFileRead read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// An exclusive lock on one file, shared by every process that locks it; the
// system releases it when its holder ends, however it ends.
struct FileLock {
    std::intptr_t handle = -1;  // -1 when not held
    std::string error;          // the system's reason when not held
    bool busy = false;          // try_lock_file only: another holder has it
};

// Opens the file at `path`, creating it when missing, and waits until this
// process holds its lock.
FileLock lock_file(const std::filesystem::path& path);

// The same without waiting: when another holder has the lock, nothing is
// held and `busy` tells so.
FileLock try_lock_file(const std::filesystem::path& path);

// Releases a lock that lock_file gave and closes its file.
void unlock_file(std::intptr_t handle);

// The folder that holds the running program's executable file.
std::filesystem::path executable_folder();

}  // namespace tavrion::storage::platform

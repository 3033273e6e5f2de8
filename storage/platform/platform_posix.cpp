#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "storage/platform.h"
#include "storage/platform/read_to_end.h"
#include "storage/temporary_file_name.h"

namespace tavrion::storage::platform {
namespace {

// Room for one user record: name, password field, comment, home and shell.
constexpr std::size_t kUserRecordRoom = std::size_t{16} * 1024;

// Closes a descriptor when the reader returns, by whichever path.
struct ClosesOnExit {
    explicit ClosesOnExit(int open) : fd(open) {}
    ClosesOnExit(const ClosesOnExit&) = delete;
    ClosesOnExit& operator=(const ClosesOnExit&) = delete;
    ~ClosesOnExit() { ::close(fd); }
    int fd;
};

}  // namespace

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // The reentrant form: another thread may be asking the user database too.
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, kUserRecordRoom> record{};
    if (getpwuid_r(getuid(), &entry, record.data(), record.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

std::string_view line_ending() {
    return "\n";
}

namespace {

std::string system_reason(int error_number) {
    return std::generic_category().message(error_number);
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    // mkstemps fills in the six X and keeps the suffix after them.
    constexpr std::string_view kUniqueTemplate = "XXXXXX";
    std::string temporary = temporary_file_for(path, kUniqueTemplate).string();
    const int fd = ::mkstemps(temporary.data(), static_cast<int>(kTemporaryFileSuffix.size()));
    if (fd < 0) {
        return system_reason(errno);
    }
    // mkstemp creates the file private to the user; documents get the usual
    // permissions of a file the user creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666) & ~mask);

    std::string failure;
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
        failure = system_reason(errno);
    }
    if (::close(fd) != 0 && failure.empty()) {
        failure = system_reason(errno);
    }
    if (failure.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = system_reason(errno);
    }
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    // Make the rename itself durable.
    if (const int folder = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                                  O_RDONLY | O_DIRECTORY);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

RegularFileRead read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return {};
        }
        if (error == ELOOP) {
            return {FileReadOutcome::not_a_file, {}, {}};  // a symbolic link
        }
        return {FileReadOutcome::unreadable, {}, system_reason(error)};
    }
    const ClosesOnExit closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return {FileReadOutcome::unreadable, {}, system_reason(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return {FileReadOutcome::not_a_file, {}, {}};
    }
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > max_bytes) {
        return {FileReadOutcome::too_large, {}, {}};
    }
    int error = 0;
    return read_to_end(
        size, max_bytes,
        [&](char* buffer, std::size_t room) -> std::optional<std::size_t> {
            for (;;) {
                const ssize_t count = ::read(fd, buffer, room);
                if (count >= 0) {
                    return static_cast<std::size_t>(count);
                }
                if (errno != EINTR) {
                    error = errno;
                    return std::nullopt;
                }
            }
        },
        [&] { return system_reason(error); });
}

namespace {

// Opens the lock file, creating it when missing, and locks it; with
// `fail_at_once`, a lock another holder has gives `busy` instead of a wait.
FileLock take_lock(const std::filesystem::path& path, bool fail_at_once) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {-1, system_reason(errno)};
    }
    while (::flock(fd, LOCK_EX | (fail_at_once ? LOCK_NB : 0)) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return {-1, system_reason(error), error == EWOULDBLOCK};
        }
    }
    return {fd, {}};
}

}  // namespace

FileLock lock_file(const std::filesystem::path& path) {
    return take_lock(path, false);
}

FileLock try_lock_file(const std::filesystem::path& path) {
    return take_lock(path, true);
}

void unlock_file(std::intptr_t handle) {
    // Closing the file releases its lock.
    ::close(static_cast<int>(handle));
}

std::filesystem::path executable_folder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error);
    }
    return executable.parent_path();
}

}  // namespace tavrion::storage::platform

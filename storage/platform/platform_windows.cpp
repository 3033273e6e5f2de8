#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>
#include <windows.h>

#include "storage/platform.h"
#include "storage/platform/read_to_end.h"
#include "storage/temporary_file_name.h"

namespace tavrion::storage::platform {

namespace {

std::wstring wide_name(const char* name) {
    // Variable names of the suite are ASCII.
    return std::wstring(name, name + std::char_traits<char>::length(name));
}

}  // namespace

std::optional<std::filesystem::path> environment_path(const char* name) {
    const std::wstring variable = wide_name(name);
    // The first call gives the length with the terminating null; the value
    // may grow between the calls, hence the loop.
    SetLastError(ERROR_SUCCESS);
    std::wstring value;
    for (DWORD size = GetEnvironmentVariableW(variable.c_str(), nullptr, 0); size != 0;) {
        value.resize(size);
        const DWORD length = GetEnvironmentVariableW(variable.c_str(), value.data(), size);
        if (length < size) {
            value.resize(length);
            return std::filesystem::path(value);
        }
        size = length;
    }
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return std::nullopt;
    }
    // Set to the empty text.
    return std::filesystem::path();
}

std::filesystem::path home_folder() {
    if (auto profile = environment_path("USERPROFILE"); profile && !profile->empty()) {
        return *profile;
    }
    return ".";
}

std::string_view line_ending() {
    return "\r\n";
}

namespace {

std::string system_reason(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

// A name part no other writer uses: the process, a count within it and a
// random number, in hexadecimal.
std::string unique_part() {
    static std::atomic<unsigned> count{0};
    static const unsigned salt = std::random_device{}();
    char text[3 * 8 + 3];
    std::snprintf(text, sizeof text, "%lx-%x-%x", static_cast<unsigned long>(GetCurrentProcessId()),
                  count.fetch_add(1), salt);
    return text;
}

// Creates a new temporary file beside `path`; a name taken already is
// replaced by another one.
HANDLE create_temporary_file(const std::filesystem::path& path, std::filesystem::path& temporary) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = temporary_file_for(path, unique_part());
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary;
    const HANDLE file = create_temporary_file(path, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        return system_reason(GetLastError());
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), path.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD reason = ok ? GetLastError() : error;
        DeleteFileW(temporary.c_str());
        return system_reason(reason);
    }
    return {};
}

RegularFileRead read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return {FileReadOutcome::unreadable, {}, system_reason(error)};
    }
    const std::unique_ptr<void, decltype(&CloseHandle)> closer(file, &CloseHandle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        return {FileReadOutcome::unreadable, {}, system_reason(GetLastError())};
    }
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if (GetFileType(file) != FILE_TYPE_DISK || (information.dwFileAttributes & kNotPlain) != 0) {
        return {FileReadOutcome::not_a_file, {}, {}};
    }
    const std::uintmax_t size =
        (static_cast<std::uintmax_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (size > max_bytes) {
        return {FileReadOutcome::too_large, {}, {}};
    }
    DWORD error = ERROR_SUCCESS;
    return read_to_end(
        size, max_bytes,
        [&](char* buffer, std::size_t room) -> std::optional<std::size_t> {
            DWORD count = 0;
            const auto wanted = static_cast<DWORD>(std::min<std::size_t>(room, MAXDWORD));
            if (!ReadFile(file, buffer, wanted, &count, nullptr)) {
                error = GetLastError();
                return std::nullopt;
            }
            return count;
        },
        [&] { return system_reason(error); });
}

namespace {

// Opens the lock file, creating it when missing, and locks it; with
// `fail_at_once`, a lock another holder has gives `busy` instead of a wait.
FileLock take_lock(const std::filesystem::path& path, bool fail_at_once) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {-1, system_reason(GetLastError())};
    }
    OVERLAPPED whole_file{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (fail_at_once ? LOCKFILE_FAIL_IMMEDIATELY : 0);
    if (!LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole_file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return {-1, system_reason(error), error == ERROR_LOCK_VIOLATION};
    }
    return {reinterpret_cast<std::intptr_t>(file), {}};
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
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::filesystem::path executable_folder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tavrion::storage::platform

#include <string>
#include <system_error>
#include <vector>
#include <windows.h>

#include "storage/platform.h"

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

std::string replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temporary =
        path.parent_path() / (L"." + path.filename().wstring() + L".tmp");
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::system_category().message(static_cast<int>(GetLastError()));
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
        return std::system_category().message(static_cast<int>(reason));
    }
    return {};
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

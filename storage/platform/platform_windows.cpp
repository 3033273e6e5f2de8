#include <windows.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "storage/platform.h"

namespace tavrion::storage::platform {

std::optional<std::string> environment_variable(const char* name) {
    char* value = nullptr;
    std::size_t length = 0;
    if (_dupenv_s(&value, &length, name) != 0 || value == nullptr) {
        return std::nullopt;
    }
    std::string text(value);
    std::free(value);
    return text;
}

std::filesystem::path home_folder() {
    // The C runtime hands variables over in the process's narrow code page,
    // which is also how a path takes a narrow text (as for APPDATA), not UTF-8.
    if (auto profile = environment_variable("USERPROFILE"); profile && !profile->empty()) {
        return std::filesystem::path(*profile);
    }
    return ".";
}

std::string_view line_ending() { return "\r\n"; }

std::string replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temporary = path.parent_path() / (L"." + path.filename().wstring() + L".tmp");
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::system_category().message(static_cast<int>(GetLastError()));
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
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
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tavrion::storage::platform

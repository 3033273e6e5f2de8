#pragma once

#include <concepts>
#include <filesystem>
#include <string_view>

#include <QString>

// The one way the window programs turn the core's texts and paths into what
// their widgets show. The core speaks UTF-8 throughout.
namespace tavrion::window_support {

inline QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The path's own characters, with no conversion that could throw: wide on
// Windows, and on POSIX bytes that are shown as UTF-8 (an invalid byte
// becomes a replacement character). A template, so that a text never becomes
// a path through the path's converting constructor and makes a call ambiguous.
template <std::same_as<std::filesystem::path> Path>
QString to_qstring(const Path& path) {
    const auto& native = path.native();
    if constexpr (std::same_as<typename Path::value_type, wchar_t>) {
        return QString::fromWCharArray(native.data(), static_cast<qsizetype>(native.size()));
    } else {
        return to_qstring(std::string_view(native));
    }
}

}  // namespace tavrion::window_support

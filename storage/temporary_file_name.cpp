#include "storage/temporary_file_name.h"

#include <string>

namespace tavrion::storage {
namespace {

constexpr std::u8string_view kLeader = u8".";
constexpr std::u8string_view kSeparator = u8".";

std::u8string prefix_of(const std::filesystem::path& document) {
    return std::u8string(kLeader) + document.filename().u8string() + std::u8string(kSeparator);
}

}  // namespace

std::filesystem::path temporary_file_for(const std::filesystem::path& document,
                                         std::string_view unique) {
    std::u8string name = prefix_of(document);
    name.append(unique.begin(), unique.end());
    name.append(kTemporaryFileSuffix.begin(), kTemporaryFileSuffix.end());
    return document.parent_path() / std::filesystem::path(name);
}

bool is_temporary_file_of(const std::filesystem::path& document,
                          const std::filesystem::path& candidate) {
    const std::u8string name = candidate.filename().u8string();
    const std::u8string prefix = prefix_of(document);
    const std::u8string suffix(kTemporaryFileSuffix.begin(), kTemporaryFileSuffix.end());
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const std::u8string_view unique =
        std::u8string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return unique.find(u8'.') == std::u8string_view::npos;
}

}  // namespace tavrion::storage

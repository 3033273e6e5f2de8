#pragma once

#include <filesystem>
#include <string_view>

// How the temporary file of an atomic write is named: every writer and the
// clean-up of files that killed writers left behind use this one rule.
namespace tavrion::storage {

inline constexpr std::string_view kTemporaryFileSuffix = ".tmp";

// ".<document name>.<unique>.tmp" in the document's folder. `unique` tells
// writers apart and holds no full stop.
std::filesystem::path temporary_file_for(const std::filesystem::path& document,
                                         std::string_view unique);

// Whether `candidate` is named like a temporary file of `document`.
bool is_temporary_file_of(const std::filesystem::path& document,
                          const std::filesystem::path& candidate);

}  // namespace tavrion::storage

#pragma once

#include <filesystem>
#include <optional>

#include "storage/list_document.h"

// Reading the blacklist document; its editors change it through
// storage/list_writer.h.
namespace tavrion::storage {

// The document's entries; a document that is not an array counts as empty.
Json load_blacklist(const std::filesystem::path& path);

// The document's entries, or nothing when there is no usable document.
std::optional<Json> read_blacklist(const std::filesystem::path& path);

}  // namespace tavrion::storage

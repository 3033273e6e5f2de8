#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "storage/json_document.h"

// Reading the blacklist document and the changes its editors make to it
// (storage/blacklist_writer.h writes them back).
namespace tavrion::storage {

// The document's entries; a document that is not an array counts as empty.
Json load_blacklist(const std::filesystem::path& path);

// The document's entries, or nothing when there is no usable document (the
// file is missing, unreadable, not JSON or not an array), for a writer that
// would rather keep its own copy than take such a document for an empty list.
std::optional<Json> read_blacklist(const std::filesystem::path& path);

// One change a program makes to the list: append an entry, or remove the
// first entry equal to it (nothing when there is none).
struct BlacklistEdit {
    enum class Kind { append, remove_first_equal };
    Kind kind;
    Json entry;
};

// The entries with the edits applied in order.
Json apply_blacklist_edits(Json entries, std::span<const BlacklistEdit> edits);

}  // namespace tavrion::storage

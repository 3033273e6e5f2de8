#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "storage/json_document.h"

// Documents whose top-level value is a list of entries (the blacklist, the
// allowlist), and the changes their editors make to them
// (storage/list_writer.h writes them back).
namespace tavrion::storage {

// The document's entries, or nothing when there is no usable document (the
// file is missing, unreadable, not JSON or not an array), for a writer that
// would rather keep its own copy than take such a document for an empty list.
std::optional<Json> read_list_document(const std::filesystem::path& path, const DocumentKind& kind);

// One change a program makes to the list: append an entry, or remove the
// first entry equal to it (nothing when there is none).
struct ListEdit {
    enum class Kind { append, remove_first_equal };
    Kind kind;
    Json entry;
};

// The entries with the edits applied in order.
Json apply_list_edits(Json entries, std::span<const ListEdit> edits);

}  // namespace tavrion::storage

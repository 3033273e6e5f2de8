#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "storage/json_document.h"

// Changes to the blacklist document by the programs that edit it. The control
// panel and the blacklist manager may both be open; each change is therefore
// applied to the document as it is on disk right now, not to a copy read at
// start, so that neither program loses what the other added.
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

struct BlacklistWrite {
    Json entries;          // the list after the change, as written (or meant to be)
    WriteOutcome outcome;  // whether it reached the disk
};

// Appends `entry` to the entries on disk now and writes the document.
BlacklistWrite append_blacklist_entry(const std::filesystem::path& path, const Json& entry);

// Removes the first entry equal to `entry` from the entries on disk now (when
// there is one) and writes the document.
BlacklistWrite remove_blacklist_entry(const std::filesystem::path& path, const Json& entry);

}  // namespace tavrion::storage

#include "storage/blacklist_document.h"

#include <algorithm>

namespace tavrion::storage {
namespace {

void apply_edit(Json& entries, const BlacklistEdit& edit) {
    switch (edit.kind) {
        case BlacklistEdit::Kind::append:
            entries.push_back(edit.entry);
            return;
        case BlacklistEdit::Kind::remove_first_equal:
            if (const auto first_equal = std::find(entries.begin(), entries.end(), edit.entry);
                first_equal != entries.end()) {
                entries.erase(first_equal);
            }
            return;
    }
}

}  // namespace

Json load_blacklist(const std::filesystem::path& path) {
    return read_blacklist(path).value_or(Json::array());
}

std::optional<Json> read_blacklist(const std::filesystem::path& path) {
    // No document text parses to a discarded value, so it marks "no document".
    Json document = load_json(path, Json(Json::value_t::discarded));
    if (!document.is_array()) {
        return std::nullopt;
    }
    return document;
}

Json apply_blacklist_edits(Json entries, std::span<const BlacklistEdit> edits) {
    for (const BlacklistEdit& edit : edits) {
        apply_edit(entries, edit);
    }
    return entries;
}

}  // namespace tavrion::storage

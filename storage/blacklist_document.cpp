#include "storage/blacklist_document.h"

#include <algorithm>
#include <utility>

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
    DocumentRead document = read_document(path, kBlacklistDocument);
    if (document.state != DocumentState::usable) {
        return std::nullopt;
    }
    return std::move(document.value);
}

Json apply_blacklist_edits(Json entries, std::span<const BlacklistEdit> edits) {
    for (const BlacklistEdit& edit : edits) {
        apply_edit(entries, edit);
    }
    return entries;
}

}  // namespace tavrion::storage

#include "storage/list_document.h"

#include <algorithm>
#include <utility>

namespace tavrion::storage {
namespace {

void apply_edit(Json& entries, const ListEdit& edit) {
    switch (edit.kind) {
        case ListEdit::Kind::append:
            entries.push_back(edit.entry);
            return;
        case ListEdit::Kind::remove_first_equal:
            if (const auto first_equal = std::find(entries.begin(), entries.end(), edit.entry);
                first_equal != entries.end()) {
                entries.erase(first_equal);
            }
            return;
    }
}

}  // namespace

std::optional<Json> read_list_document(const std::filesystem::path& path,
                                       const DocumentKind& kind) {
    DocumentRead document = read_document(path, kind);
    if (document.state != DocumentState::usable) {
        return std::nullopt;
    }
    return std::move(document.value);
}

Json apply_list_edits(Json entries, std::span<const ListEdit> edits) {
    for (const ListEdit& edit : edits) {
        apply_edit(entries, edit);
    }
    return entries;
}

}  // namespace tavrion::storage

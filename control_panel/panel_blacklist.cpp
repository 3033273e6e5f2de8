#include "control_panel/panel_blacklist.h"

#include <algorithm>
#include <utility>

#include "control_panel/panel_text.h"

namespace tavrion::control_panel {
namespace {

using storage::BlacklistEdit;
using storage::Json;

bool lists(const Json& entries, const Json& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace

PanelBlacklist::PanelBlacklist(std::filesystem::path file, const Json& entries)
    : file_(std::move(file)) {
    show(entries.is_array() ? entries : Json::array());
}

bool PanelBlacklist::holds(const Json& entry) const {
    return lists(entries_, entry) || lists(entries_now(), entry);
}

void PanelBlacklist::add(const Json& entry) {
    const BlacklistEdit edit{BlacklistEdit::Kind::append, entry};
    write(storage::apply_blacklist_edits(entries_now(), std::span(&edit, 1)), &edit);
}

void PanelBlacklist::remove_at(std::size_t index) {
    const BlacklistEdit edit{BlacklistEdit::Kind::remove_first_equal, entries_.at(index)};
    write(storage::apply_blacklist_edits(entries_now(), std::span(&edit, 1)), &edit);
}

void PanelBlacklist::apply() {
    Json entries = entries_;
    if (const auto document = storage::read_blacklist(file_)) {
        for (const Json& entry : *document) {
            if (!seen_.contains(compact_json_text(entry))) {
                entries.push_back(entry);
            }
        }
    }
    write(std::move(entries), nullptr);
}

Json PanelBlacklist::entries_now() const {
    std::optional<Json> document = storage::read_blacklist(file_);
    if (!document) {
        return entries_;
    }
    return storage::apply_blacklist_edits(std::move(*document), unwritten_edits_);
}

void PanelBlacklist::write(Json entries, const BlacklistEdit* edit) {
    if (storage::write_document(file_, entries).written) {
        unwritten_edits_.clear();
    } else if (edit != nullptr) {
        unwritten_edits_.push_back(*edit);
    }
    show(std::move(entries));
}

void PanelBlacklist::show(Json entries) {
    for (const Json& entry : entries) {
        seen_.insert(compact_json_text(entry));
    }
    entries_ = std::move(entries);
}

}  // namespace tavrion::control_panel

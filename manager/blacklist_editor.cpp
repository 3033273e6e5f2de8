#include "manager/blacklist_editor.h"

#include <algorithm>
#include <span>
#include <utility>

namespace tavrion::manager {
namespace {

bool holds(const storage::Json& entries, const std::string& site) {
    return std::find(entries.begin(), entries.end(), site) != entries.end();
}

}  // namespace

BlacklistEditor::BlacklistEditor(std::filesystem::path db_file)
    : db_file_(std::move(db_file)), db_data_(load_db()) {}

storage::Json BlacklistEditor::load_db() const {
    return storage::load_blacklist(db_file_);
}

storage::Json BlacklistEditor::entries_now() const {
    std::optional<storage::Json> document = storage::read_blacklist(db_file_);
    if (!document) {
        return db_data_;
    }
    return storage::apply_blacklist_edits(std::move(*document), unwritten_edits_);
}

SiteCheck BlacklistEditor::check_new_site(const std::string& site) {
    storage::Json current = entries_now();
    if (holds(current, site)) {
        db_data_ = std::move(current);
        return SiteCheck::already_present;
    }
    if (holds(db_data_, site)) {
        return SiteCheck::already_present;
    }
    return site.empty() ? SiteCheck::nothing_to_add : SiteCheck::new_site;
}

storage::WriteOutcome BlacklistEditor::append_entry(const std::string& site) {
    return save_db({storage::BlacklistEdit::Kind::append, site});
}

storage::WriteOutcome BlacklistEditor::remove_entry(std::size_t index) {
    return save_db({storage::BlacklistEdit::Kind::remove_first_equal, db_data_.at(index)});
}

storage::WriteOutcome BlacklistEditor::save_db(storage::BlacklistEdit edit) {
    storage::Json entries = storage::apply_blacklist_edits(entries_now(), std::span(&edit, 1));
    storage::WriteOutcome outcome = storage::write_document(db_file_, entries);
    if (outcome.written) {
        unwritten_edits_.clear();
    } else {
        unwritten_edits_.push_back(std::move(edit));
    }
    db_data_ = std::move(entries);
    return outcome;
}

}  // namespace tavrion::manager

#include "manager/blacklist_editor.h"

#include <algorithm>

#include "storage/blacklist_document.h"

namespace tavrion::manager {
namespace {

bool holds(const storage::Json& entries, const std::string& site) {
    return std::find(entries.begin(), entries.end(), site) != entries.end();
}

storage::Json load_db(const std::filesystem::path& db_file) {
    return storage::load_blacklist(db_file);
}

}  // namespace

BlacklistEditor::BlacklistEditor(const std::filesystem::path& db_file)
    : writer_(db_file, storage::kBlacklistDocument, load_db(db_file)) {}

SiteCheck BlacklistEditor::check_new_site(const std::string& site) {
    writer_.refresh();
    if (holds(db_data(), site)) {
        return SiteCheck::already_present;
    }
    return site.empty() ? SiteCheck::nothing_to_add : SiteCheck::new_site;
}

storage::DocumentUpdate BlacklistEditor::append_entry(const std::string& site) {
    return writer_.append(site);
}

storage::DocumentUpdate BlacklistEditor::remove_entry(std::size_t index) {
    return writer_.remove_first_equal(db_data().at(index));
}

}  // namespace tavrion::manager

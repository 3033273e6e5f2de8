#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/blacklist_document.h"

// The blacklist manager's list and its document, free of widgets.
namespace tavrion::manager {

enum class SiteCheck {
    nothing_to_add,   // the empty text, which no entry equals
    already_present,  // equal to an entry of the list or of the document now
    new_site,
};

// `db_data` is the list the window shows. Every change is applied to the
// document as it is on disk at that moment, so that entries another program
// (the control panel) wrote since this one started survive; `db_data` then
// becomes what was written. A change whose write failed stays in `db_data`
// and is applied again with the next change, so the next successful write
// holds it too. When the document on disk is missing or unusable at that
// moment, `db_data` stands in for it, so a damaged file never empties the
// list.
class BlacklistEditor {
  public:
    explicit BlacklistEditor(std::filesystem::path db_file);

    const storage::Json& db_data() const { return db_data_; }

    // The document's entries; a missing, damaged or non-array document gives
    // an empty list, silently.
    storage::Json load_db() const;

    // Compares `site` exactly with the entries of `db_data` and of the
    // document now. When the document holds it, `db_data` takes the
    // document's entries (with this program's unwritten changes), so the
    // list shows what made the site a duplicate.
    SiteCheck check_new_site(const std::string& site);

    storage::WriteOutcome append_entry(const std::string& site);

    // Removes the first entry equal to the entry at `index` of `db_data`.
    storage::WriteOutcome remove_entry(std::size_t index);

  private:
    // The list as it stands now: the document on disk with this program's
    // unwritten changes, or `db_data` when the document is unusable.
    storage::Json entries_now() const;
    storage::WriteOutcome save_db(storage::BlacklistEdit edit);

    std::filesystem::path db_file_;
    storage::Json db_data_;
    std::vector<storage::BlacklistEdit> unwritten_edits_;
};

}  // namespace tavrion::manager

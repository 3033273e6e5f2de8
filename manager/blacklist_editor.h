#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "storage/blacklist_writer.h"

// The blacklist manager's list and its document, free of widgets.
namespace tavrion::manager {

enum class SiteCheck {
    nothing_to_add,   // the empty text, which no entry equals
    already_present,  // equal to an entry of the list or of the document now
    new_site,
};

// `db_data` is the list the window shows. Every change is applied to the
// document as it is on disk at that moment and `db_data` becomes what was
// written; a failed write is carried into the next one (storage's
// BlacklistWriter keeps both rules).
class BlacklistEditor {
  public:
    // Reads the document once; a missing, damaged or non-array document
    // gives an empty list, silently.
    explicit BlacklistEditor(std::filesystem::path db_file);

    const storage::Json& db_data() const { return writer_.entries(); }

    // Compares `site` exactly with the entries of `db_data` and of the
    // document now. When the document holds it, `db_data` takes the
    // document's entries (with this program's unwritten changes), so the
    // list shows what made the site a duplicate.
    SiteCheck check_new_site(const std::string& site);

    storage::WriteOutcome append_entry(const std::string& site);

    // Removes the first entry equal to the entry at `index` of `db_data`.
    storage::WriteOutcome remove_entry(std::size_t index);

  private:
    storage::BlacklistWriter writer_;
};

}  // namespace tavrion::manager

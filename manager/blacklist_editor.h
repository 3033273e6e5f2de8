#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "storage/list_writer.h"

// The blacklist manager's list and its document, free of widgets.
namespace tavrion::manager {

enum class SiteCheck {
    nothing_to_add,   // the empty text, which no entry equals
    already_present,  // equal to an entry of the list or of the document now
    new_site,
};

// `db_data` is the list the window shows. Every change is applied to the
// document as it is on disk at that moment and `db_data` becomes what was
// written; after a failed write it is what the document holds (storage's
// ListWriter keeps both rules).
class BlacklistEditor {
  public:
    // Reads the document once; a missing, damaged or non-array document
    // gives an empty list, silently.
    explicit BlacklistEditor(const std::filesystem::path& db_file);

    const storage::Json& db_data() const { return writer_.entries(); }
    const std::filesystem::path& db_file() const { return writer_.file(); }

    // `db_data` takes the document's entries as they are now, and `site` is
    // compared exactly with them, so the list shows what made a site a
    // duplicate, and a site another program removed meanwhile can be added
    // again.
    SiteCheck check_new_site(const std::string& site);

    storage::DocumentUpdate append_entry(const std::string& site);

    // Removes the first entry equal to the entry at `index` of `db_data`.
    storage::DocumentUpdate remove_entry(std::size_t index);

  private:
    storage::ListWriter writer_;
};

}  // namespace tavrion::manager

#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "storage/blacklist_document.h"

namespace tavrion::control_panel {

// The blacklist as the control panel lists it, kept in step with its
// document while the blacklist manager may be changing it too. Free of
// widgets.
//
// Add and remove apply their one change to the document as it is on disk at
// that moment, and the list then shows what was written. Apply writes the
// panel's list followed by the entries that another program added since (the
// entries on disk that the panel has never listed): what the panel removed
// stays removed. A change whose write failed stays in the list and is applied
// again with the next change. Writes fail silently; the window shows nothing.
class PanelBlacklist {
  public:
    // `entries` is the document as read at start; anything but an array
    // counts as an empty list.
    PanelBlacklist(std::filesystem::path file, const storage::Json& entries);

    const storage::Json& entries() const { return entries_; }

    // True when `entry` is listed or is in the document now.
    bool holds(const storage::Json& entry) const;

    void add(const storage::Json& entry);
    void remove_at(std::size_t index);
    void apply();

  private:
    // The document now with this panel's unwritten changes, or the panel's
    // own list when the document is missing or unusable.
    storage::Json entries_now() const;
    void write(storage::Json entries, const storage::BlacklistEdit* edit);
    void show(storage::Json entries);

    std::filesystem::path file_;
    storage::Json entries_;
    std::set<std::string> seen_;  // compact JSON text of every entry ever listed
    std::vector<storage::BlacklistEdit> unwritten_edits_;
};

}  // namespace tavrion::control_panel

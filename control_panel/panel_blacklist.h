#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>

#include "storage/blacklist_writer.h"

namespace tavrion::control_panel {

// The blacklist as the control panel lists it, kept in step with its
// document while the blacklist manager may be changing it too. Free of
// widgets.
//
// Add and remove apply their one change to the document as it is on disk at
// that moment, and the list then shows what was written; a change whose
// write failed is applied again with the next one (storage's BlacklistWriter
// keeps both rules). Apply writes the panel's list followed by the entries
// that another program added since (the entries on disk that the panel has
// never listed): what the panel removed stays removed. Writes fail silently;
// the window shows nothing.
class PanelBlacklist {
  public:
    // `entries` is the document as read at start; anything but an array
    // counts as an empty list.
    PanelBlacklist(std::filesystem::path file, const storage::Json& entries);

    const storage::Json& entries() const { return writer_.entries(); }

    // True when `entry` is listed or is in the document now.
    bool holds(const storage::Json& entry) const;

    void add(const storage::Json& entry);
    void remove_at(std::size_t index);
    void apply();

  private:
    // Notes every entry the list now shows as listed.
    void remember_listed();

    storage::BlacklistWriter writer_;
    std::set<std::string> seen_;  // compact JSON text of every entry ever listed
};

}  // namespace tavrion::control_panel

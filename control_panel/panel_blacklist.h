#pragma once

#include <cstddef>
#include <filesystem>

#include "storage/list_writer.h"

namespace tavrion::control_panel {

// The blacklist as the control panel lists it, kept in step with its
// document while the blacklist manager may be changing it too. Free of
// widgets.
//
// Add and remove make their one change under the document's lock to the
// document as it is on disk at that moment, and the list then shows what was
// written, or after a failed write what the document holds (storage's
// ListWriter keeps these rules). So the panel's own changes are on disk
// as soon as they are made, and each program's change wins only for the
// entries it touched: an entry the manager removed meanwhile never comes
// back, and one it added again after the panel removed it stays. Apply
// writes the document as it is then, and the list shows it.
class PanelBlacklist {
  public:
    // `entries` is the document as read at start; anything but an array
    // counts as an empty list.
    PanelBlacklist(std::filesystem::path file, const storage::Json& entries);

    const storage::Json& entries() const { return writer_.entries(); }
    const std::filesystem::path& file() const { return writer_.file(); }

    enum class Presence {
        absent,          // neither listed nor in the document now
        listed,          // in the document now and already listed
        added_elsewhere  // in the document now, but not listed until now
    };

    // Compares `entry` exactly with the document now; the list then shows
    // the document's entries.
    Presence check(const storage::Json& entry);

    storage::DocumentUpdate add(const storage::Json& entry);
    storage::DocumentUpdate remove_at(std::size_t index);
    storage::DocumentUpdate apply();

  private:
    storage::ListWriter writer_;
};

}  // namespace tavrion::control_panel

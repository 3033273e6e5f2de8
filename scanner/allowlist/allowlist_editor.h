#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scanner/allowlist/allowlist_entry.h"
#include "storage/list_writer.h"

// How the windows add to and remove from the allowlist document, free of
// widgets: the entries are checked by the scanner's own rules, and every
// change is made under the document's lock to the document as it is then
// (storage/list_writer.h), so that two programs adding at once lose nothing.
namespace tavrion::scanner {

// An entry as the user asked for it, before it is checked.
struct AllowlistRequest {
    AllowlistKind kind = AllowlistKind::host;
    std::string match;                            // as typed or proposed
    std::vector<std::string> findings{};          // empty: the whole site
    std::optional<std::chrono::days> duration{};  // nothing: for ever
    std::string note{};
};

struct NewAllowlistEntry {
    std::optional<AllowlistEntry> entry;
    std::string problem;  // why there is none, for the user
};

// The entry to store for a request made at `now`: its match in the form
// match_to_add gives, its expiry `duration` after `now`, added at `now`.
NewAllowlistEntry new_allowlist_entry(const AllowlistRequest& request, UtcTime now);

// The Finding names an entry may allow: every one the checks raise, threat
// intelligence apart, which no entry silences.
std::vector<std::string> allowable_finding_names();

class AllowlistEditor {
  public:
    // `entries` as read at start; anything but an array counts as empty.
    AllowlistEditor(std::filesystem::path file, storage::Json entries);
    // Reads the document once, as every program of the suite reads it.
    explicit AllowlistEditor(const std::filesystem::path& file);

    const storage::Json& entries() const { return writer_.entries(); }
    const std::filesystem::path& file() const { return writer_.file(); }

    struct Addition {
        std::string refused;  // the reason when it was not added: a duplicate
        storage::DocumentUpdate update;
    };

    // Refused when the document holds, now, an entry of the same kind for the
    // same match and the same Findings that has not expired at `now`.
    Addition add(const AllowlistEntry& entry, UtcTime now);
    // Removes the first entry equal to the entry at `index` of entries().
    storage::DocumentUpdate remove_at(std::size_t index);
    // Writes the document as it is now again.
    storage::DocumentUpdate rewrite();

  private:
    storage::ListWriter writer_;
};

// The current time, whole seconds.
UtcTime utc_now();

}  // namespace tavrion::scanner

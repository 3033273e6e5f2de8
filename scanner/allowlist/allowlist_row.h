#pragma once

#include <string>

#include "scanner/allowlist/allowlist_entry.h"
#include "storage/json_document.h"

namespace tavrion::scanner {

// How the windows list one value of the allowlist document.
struct AllowlistRow {
    std::string match;
    std::string kind;      // "dominio", "host"... or a marker for a value that is no entry
    std::string findings;  // "tutte (intero sito)" or the names
    std::string expiry;    // "sempre", the date, or "scaduta il" and the date
    std::string note;
    bool usable = true;    // an entry the scanner reads
    bool expired = false;  // ignored by scans since its expiry
};

AllowlistRow allowlist_row(const storage::Json& value, UtcTime now);

}  // namespace tavrion::scanner

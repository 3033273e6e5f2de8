#pragma once

#include "storage/data_folder.h"
#include "storage/json_document.h"

namespace tavrion::scanner {

// The documents a scanner reads from the data folder, at start and on every
// reload.
struct ScannerDocuments {
    storage::Json settings;
    storage::Json blacklist;
    storage::Json allowlist;
};

// Settings that are missing, unreadable or not an object read as an empty
// object, so every setting falls back to its default; the blacklist and the
// allowlist read as the storage layer reads them for every program, anything
// but a usable list counting as an empty one.
ScannerDocuments read_scanner_documents(const storage::DataPaths& paths);

}  // namespace tavrion::scanner

#pragma once

#include "storage/data_folder.h"
#include "storage/json_document.h"

namespace tavrion::scanner {

// The two documents a scanner reads from the data folder, at start and on
// every reload.
struct ScannerDocuments {
    storage::Json settings;
    storage::Json blacklist;
};

// Settings that are missing, unreadable or not an object read as an empty
// object, so every setting falls back to its default; the blacklist reads as
// the storage layer reads it for every program.
ScannerDocuments read_scanner_documents(const storage::DataPaths& paths);

}  // namespace tavrion::scanner

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "storage/json_document.h"

// How the suite's programs change their two documents, so that no program
// loses what another wrote and no document that could not be read is ever
// replaced without a copy.
namespace tavrion::storage {

struct DocumentUpdate {
    bool written = false;
    std::string error;  // the system's reason when nothing was written
    // Where the document that stood in the way was kept before it was
    // replaced (empty when it was a document of its kind, or missing), and
    // what was wrong with it.
    std::filesystem::path kept_copy;
    std::string problem;
};

// Makes the next document from what the file holds now, and gives it to be
// written; it may take the value out of `now`. The document it refers to
// stays the caller's, so a large one is never copied.
using DocumentChange = std::function<const Json&(DocumentRead& now)>;

// One change, made while holding the document's lock (storage/document_lock.h)
// from the read to the rename:
// 1. removes the temporary files that killed writers left beside it (no other
//    writer can be filling one while the lock is held);
// 2. reads the document and asks `change` for the next one;
// 3. when something stands in the document's place that is not a document of
//    that kind, and it is not a folder, moves it aside to kept_copy_for();
// 4. writes the next document atomically; when that fails, the kept copy
//    goes back in its place, so a failure changes nothing.
DocumentUpdate update_document(const std::filesystem::path& document, const DocumentKind& kind,
                               const DocumentChange& change);

// Replaces the document with `next` by the same steps.
DocumentUpdate replace_document(const std::filesystem::path& document, const DocumentKind& kind,
                                const Json& next);

// "<document name>.damaged-<UTC time>" beside the document, as
// "custom_blacklist.json.damaged-20250131T142501Z".
std::filesystem::path kept_copy_for(const std::filesystem::path& document,
                                    std::chrono::system_clock::time_point when);

}  // namespace tavrion::storage

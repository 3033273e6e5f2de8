#pragma once

#include <filesystem>

#include "storage/document_update.h"
#include "storage/list_document.h"

namespace tavrion::storage {

// A program's copy of a list document (the blacklist, the allowlist), written
// back to a document that another program may be changing too.
//
// Each change is made under the document's lock to the document as it is on
// disk at that moment, so that entries the other program wrote since survive
// and entries it removed stay removed; the copy then becomes what was
// written. A change whose write failed is dropped, and the copy becomes what
// is on disk: the program shows what the document holds, never a change that
// is not in it. When the document is missing or unusable at that moment, the
// copy stands in for it, so a damaged file never empties the list (and is
// kept beside it, storage/document_update.h).
class ListWriter {
  public:
    // `entries` is the list as the program read it; anything but an array
    // counts as an empty list. `kind` bounds the document.
    ListWriter(std::filesystem::path file, const DocumentKind& kind, Json entries);

    const std::filesystem::path& file() const { return file_; }
    // The list as last read or written.
    const Json& entries() const { return entries_; }

    // The document now, or the copy when the document is missing or unusable.
    Json entries_now() const;

    // Takes entries_now() as the copy, without writing.
    void refresh();

    DocumentUpdate append(const Json& entry);
    // Removes the first entry equal to `entry`, when there is one.
    DocumentUpdate remove_first_equal(const Json& entry);
    // Writes the document as it is now again, unchanged.
    DocumentUpdate rewrite();

  private:
    DocumentUpdate write_change(const ListEdit* edit);

    std::filesystem::path file_;
    DocumentKind kind_;
    Json entries_;
};

}  // namespace tavrion::storage

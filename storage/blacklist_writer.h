#pragma once

#include <filesystem>
#include <vector>

#include "storage/blacklist_document.h"

namespace tavrion::storage {

// A program's copy of the blacklist, written back to a document that another
// program (the control panel or the blacklist manager) may be changing too.
//
// Each change is applied to the document as it is on disk at that moment, so
// that entries the other program wrote since survive, and the copy then
// becomes what was written. A change whose write failed stays in the copy and
// is applied again with the next write, so the next successful write holds it
// too. When the document on disk is missing or unusable at that moment, the
// copy stands in for it, so a damaged file never empties the list.
class BlacklistWriter {
  public:
    // `entries` is the list as the program read it; anything but an array
    // counts as an empty list.
    BlacklistWriter(std::filesystem::path file, Json entries);

    const std::filesystem::path& file() const { return file_; }
    // The list as last written, or meant to be.
    const Json& entries() const { return entries_; }

    // The document now with this program's unwritten changes, or the copy
    // when the document is missing or unusable.
    Json entries_now() const;

    // Takes `entries` as the copy without writing: a program that shows
    // entries_now() to explain a refusal keeps its list in step with it.
    void adopt(Json entries);

    WriteOutcome append(const Json& entry);
    // Removes the first entry equal to `entry`, when there is one.
    WriteOutcome remove_first_equal(const Json& entry);

    // Writes `entries` whole, a list the program built from its copy and the
    // document, and takes it as the copy. Success settles every unwritten
    // change, which the copy already held; a failure keeps them for the next
    // write.
    WriteOutcome write_list(Json entries);

  private:
    WriteOutcome write_change(BlacklistEdit edit);

    std::filesystem::path file_;
    Json entries_;
    std::vector<BlacklistEdit> unwritten_edits_;
};

}  // namespace tavrion::storage

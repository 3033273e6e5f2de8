#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/feeds/feed_lines.h"
#include "scanner/feeds/threat_feeds.h"
#include "storage/data_folder.h"

// The copies of the threat-intelligence feeds kept in the data folder, so
// that the scanner starts with the intelligence of its last run and asks the
// servers only for what changed.
namespace tavrion::scanner {

using FeedClock = std::chrono::system_clock;

// The sub-folder of the data folder that holds the copies.
using storage::feed_cache_folder_in;

// One feed as it was last downloaded.
struct FeedCopy {
    // Where it came from, with the Auth-Key left as its placeholder: the key
    // never reaches the disk, and a new key keeps the copy.
    std::string address;
    FeedValidators validators;
    FeedClock::time_point fetched_at{};
    std::string entries;  // the feed's entries, each followed by "\n"
};

struct CacheRead {
    std::optional<FeedCopy> copy;
    std::string problem;  // why a file that is there cannot be used; empty otherwise
};

// One file per feed, "<name>.feed": a first line naming the format, a second
// line of JSON with the address, the validators, the fetch time, the number
// of entries, the bytes and the SHA-256 of the entries that follow.
class FeedCache {
  public:
    explicit FeedCache(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file_of(std::string_view name) const;

    // The copy named `name` when it is whole, of `address` and within the
    // size limit. A missing file gives neither a copy nor a problem.
    CacheRead read(std::string_view name, std::string_view address) const;

    // Replaces the copy atomically, creating the folder when needed; the
    // system's reason when it could not, else the empty text.
    std::string write(std::string_view name, const FeedCopy& copy) const;

  private:
    std::filesystem::path folder_;
};

// A copy file's bytes, and the copy in such bytes when they are whole and of
// `address`; FeedCache reads and writes files of this form.
std::string copy_file_bytes(const FeedCopy& copy);
CacheRead copy_from_bytes(std::string_view bytes, std::string_view address);

// The entries as a copy holds them.
std::string copy_text_of(const FeedEntries& entries);

// The entries of a copy's text; views into it.
FeedEntries entries_of_copy(std::string_view text);

}  // namespace tavrion::scanner

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/json_document.h"

// The record of the scanner's last threat-intelligence feed sync: written by
// the sync when it ends, read by the control panel's dashboard. One small
// JSON document in the data folder (storage/data_folder.h), replaced whole at
// the end of every sync, whichever scanner program ran it.
namespace tavrion::storage {

// What became of one feed in the sync.
enum class FeedSyncResult {
    downloaded,  // downloaded in this sync
    cached,      // its entries came from its copy in the feed cache, unchanged on the server or
                 // fresh enough not to be asked
    failed,      // its download failed; any entries came from an older copy
    not_asked,   // neither: turned off, no key for it, offline without a copy, or the sync
                 // ended before it
};

struct FeedSyncFeed {
    std::string name;  // as the scanner's log names the feed
    FeedSyncResult result = FeedSyncResult::not_asked;
    std::uint64_t entries = 0;  // the entries the feed listed; its set holds each once

    friend bool operator==(const FeedSyncFeed&, const FeedSyncFeed&) = default;
};

// Distinct entries of each of the scanner's three sets when the sync ended.
struct FeedSetSizes {
    std::uint64_t malicious_urls = 0;
    std::uint64_t malicious_domains = 0;
    std::uint64_t piracy_domains = 0;

    friend bool operator==(const FeedSetSizes&, const FeedSetSizes&) = default;
};

struct FeedSyncRecord {
    std::chrono::sys_seconds ended_at{};
    std::vector<FeedSyncFeed> feeds;  // in the order of the sync
    FeedSetSizes sets;

    friend bool operator==(const FeedSyncRecord&, const FeedSyncRecord&) = default;
};

// A record names a handful of feeds in a few hundred bytes: a larger file,
// more feeds or a longer name is not a record but damage, and is not shown.
inline constexpr std::uintmax_t kMaxFeedSyncRecordBytes = std::uintmax_t{1} << 20;
inline constexpr std::size_t kMaxRecordedFeeds = 16;
inline constexpr std::size_t kMaxFeedNameBytes = 128;
inline constexpr DocumentKind kFeedSyncRecordDocument{kMaxFeedSyncRecordBytes,
                                                      Json::value_t::object};

struct FeedSyncRecordRead {
    DocumentState state = DocumentState::missing;
    std::optional<FeedSyncRecord> record;  // only when usable
    std::string problem;                   // in the windows' language, when unusable
};

// The record at `file`. Anything but a whole record (a damaged, oversized or
// foreign file, a FIFO, a folder, a count that is not a whole number, a date
// that does not read) is unusable: none of its counts are given.
FeedSyncRecordRead read_feed_sync_record(const std::filesystem::path& file);

// The record as the document holds it, and back; nothing when the value is
// not a whole record.
Json feed_sync_record_json(const FeedSyncRecord& record);
std::optional<FeedSyncRecord> feed_sync_record_from(const Json& document);

// Replaces the record atomically.
WriteOutcome write_feed_sync_record(const std::filesystem::path& file,
                                    const FeedSyncRecord& record);

}  // namespace tavrion::storage

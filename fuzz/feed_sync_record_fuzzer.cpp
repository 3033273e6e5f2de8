// The record of the last feed sync is read back from the data folder, where
// anything may have damaged it: any bytes either give a whole record that
// writes back to a document reading the same, or no record at all, never a
// crash or a count of a damaged record.
#include <string>

#include "fuzz/fuzz_support.h"
#include "storage/feed_sync_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const auto document =
        storage::parse_document(fuzz::as_text(data, size), storage::kMaxFeedSyncRecordBytes);
    if (!document) {
        return 0;
    }
    const auto record = storage::feed_sync_record_from(*document);
    if (!record) {
        return 0;
    }
    fuzz::require(record->feeds.size() <= storage::kMaxRecordedFeeds, "a handful of feeds");
    for (const storage::FeedSyncFeed& feed : record->feeds) {
        fuzz::require(!feed.name.empty() && feed.name.size() <= storage::kMaxFeedNameBytes,
                      "every feed has a short name");
    }
    const std::string written = storage::document_text(storage::feed_sync_record_json(*record));
    const auto again = storage::parse_document(written, storage::kMaxFeedSyncRecordBytes);
    fuzz::require(again && storage::feed_sync_record_from(*again) == record,
                  "a record written back reads the same");
    return 0;
}

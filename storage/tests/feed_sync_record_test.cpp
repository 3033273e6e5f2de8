/*
 * Checks that a feed sync record reaches the disk as one exact text and comes back as an equal
 * value, and that anything else at its path yields no record and a stated problem. The same record
 * is given twice, as the value kRecord and as kRecordText, so a change to one needs the same
 * change in the other. The second test makes most of its damaged files by altering that text in
 * one place.
 */
#include "storage/feed_sync_record.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

using namespace std::chrono;
using testing::read_bytes;
using testing::TemporaryFolder;
using testing::write_bytes;

// Each feed has a different result, so each result's spelling in the document is checked. The set
// counts differ from the feeds' own, 12,340 against 12,345 and 880 against 900, so a mix-up
// between the two would show.
const FeedSyncRecord kRecord{
    sys_days{year{2025} / 1 / 31} + 14h + 25min + 1s,
    {{"malware URL (URLhaus)", FeedSyncResult::downloaded, 12'345},
     {"phishing", FeedSyncResult::failed, 0},
     {"pirateria 1", FeedSyncResult::cached, 900},
     {"pirateria 2", FeedSyncResult::not_asked, 0}},
    {12'340, 0, 880},
};

// The document an administrator finds in the data folder, member by member.
const std::string kRecordText =
    "{\n"
    "    \"ended_at\": \"2025-01-31T14:25:01Z\",\n"
    "    \"feeds\": [\n"
    "        {\n"
    "            \"name\": \"malware URL (URLhaus)\",\n"
    "            \"result\": \"downloaded\",\n"
    "            \"entries\": 12345\n"
    "        },\n"
    "        {\n"
    "            \"name\": \"phishing\",\n"
    "            \"result\": \"failed\",\n"
    "            \"entries\": 0\n"
    "        },\n"
    "        {\n"
    "            \"name\": \"pirateria 1\",\n"
    "            \"result\": \"cached\",\n"
    "            \"entries\": 900\n"
    "        },\n"
    "        {\n"
    "            \"name\": \"pirateria 2\",\n"
    "            \"result\": \"not_asked\",\n"
    "            \"entries\": 0\n"
    "        }\n"
    "    ],\n"
    "    \"sets\": {\n"
    "        \"malicious_urls\": 12340,\n"
    "        \"malicious_domains\": 0,\n"
    "        \"piracy_domains\": 880\n"
    "    }\n"
    "}";

TEST(FeedSyncRecord, WrittenAsADocumentAndReadBackWhole) {
    TemporaryFolder folder;
    const auto file = feed_sync_record_in(folder.path());
    EXPECT_EQ(file, folder / "last_feed_sync.json");
    EXPECT_EQ(read_feed_sync_record(file).state, DocumentState::missing);

    ASSERT_TRUE(write_feed_sync_record(file, kRecord).written);
    EXPECT_EQ(read_bytes(file), kRecordText);
    const FeedSyncRecordRead read = read_feed_sync_record(file);
    EXPECT_EQ(read.state, DocumentState::usable);
    // The record is optional and is dereferenced next, so the test stops here if it is absent.
    ASSERT_TRUE(read.record);
    EXPECT_EQ(*read.record, kRecord);

    // A later sync replaces the record whole.
    FeedSyncRecord later = kRecord;
    later.ended_at += 1h;
    // One feed instead of four makes the new text shorter than the old, so any remains of the
    // earlier record would show.
    later.feeds.resize(1);
    ASSERT_TRUE(write_feed_sync_record(file, later).written);
    EXPECT_EQ(read_feed_sync_record(file).record, later);
}

// Whatever is not a whole record gives no counts at all, and says why.
TEST(FeedSyncRecord, ADamagedOversizedOrForeignFileIsNoRecord) {
    TemporaryFolder folder;
    // Changes the first occurrence only, and `from` must occur in the record: otherwise find gives
    // npos and replace throws. "12340" is safe to look for because the feed's own count is 12345.
    const auto with = [](const std::string& from, const std::string& to) {
        std::string text = kRecordText;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* why;
        std::function<std::filesystem::path(const std::filesystem::path&)> make;
        const char* problem;
    };
    // The returned function keeps its own copy of the text, which the rows need because they run
    // after the strings they were built from are gone.
    const auto bytes = [](std::string text) {
        return [text](const std::filesystem::path& file) {
            write_bytes(file, text);
            return file;
        };
    };
    constexpr const char* kNotJson = "non è un documento JSON valido";
    constexpr const char* kNotARecord = "non è un registro della sincronizzazione dei feed";
    std::string too_many_feeds = R"({"ended_at": "2025-01-31T14:25:01Z", "feeds": [)";
    // Counting from 0 up to and including the limit gives one feed too many. Each feed is well
    // formed, so only their number is wrong.
    for (std::size_t feed = 0; feed <= kMaxRecordedFeeds; ++feed) {
        too_many_feeds += std::string(feed == 0 ? "" : ",") +
                          R"({"name": "f", "result": "cached", "entries": 1})";
    }
    too_many_feeds += R"(], "sets": {"malicious_urls": 0, "malicious_domains": 0,
                          "piracy_domains": 0}})";
    // The rows fail at different stages, and the problem text tells which: bytes that do not
    // parse, a value that is no object, or an object whose members do not make a record. The
    // oversized row is a good record followed by spaces, still valid JSON, so only its length
    // counts against it.
    const std::vector<Case> cases{
        {"empty", bytes(""), kNotJson},
        {"cut short", bytes(kRecordText.substr(0, kRecordText.size() / 2)), kNotJson},
        {"a list", bytes("[]"), "non contiene un oggetto JSON"},
        {"another document", bytes(R"({"CACHE_DURATION": 5})"), kNotARecord},
        {"a date that does not read", bytes(with("2025-01-31T14:25:01Z", "ieri")), kNotARecord},
        {"a negative count", bytes(with("12340", "-12340")), kNotARecord},
        {"a fraction", bytes(with("\"entries\": 900", "\"entries\": 900.5")), kNotARecord},
        {"a count as text", bytes(with("880", "\"880\"")), kNotARecord},
        {"a set missing", bytes(with("\"piracy_domains\"", "\"piracy\"")), kNotARecord},
        {"an unknown result", bytes(with("\"cached\"", "\"perhaps\"")), kNotARecord},
        {"an empty name", bytes(with("\"phishing\"", "\"\"")), kNotARecord},
        {"a name longer than any feed's",
         bytes(with("\"phishing\"", "\"" + std::string(kMaxFeedNameBytes + 1, 'p') + "\"")),
         kNotARecord},
        {"more feeds than any sync has", bytes(too_many_feeds), kNotARecord},
        {"larger than a record can be",
         bytes(kRecordText + std::string(kMaxFeedSyncRecordBytes, ' ')),
         "supera il limite di 1 MiB"},
        {"a FIFO",
         [](const std::filesystem::path& file) {
             EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
             return file;
         },
         "non è un file"},
        {"a folder",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directory(file);
             return file;
         },
         "non è un file"},
    };
    int row_number = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        // A fresh name for each row, starting at record-1.json, keeps an earlier row's FIFO or
        // folder out of the way.
        const auto file = row.make(folder / ("record-" + std::to_string(++row_number) + ".json"));
        const FeedSyncRecordRead read = read_feed_sync_record(file);
        EXPECT_EQ(read.state, DocumentState::unusable);
        EXPECT_FALSE(read.record);
        EXPECT_EQ(read.problem, row.problem);
    }
}

}  // namespace
}  // namespace tavrion::storage

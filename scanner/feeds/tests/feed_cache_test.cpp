#include "scanner/feeds/feed_cache.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "storage/testing/temporary_folder.h"

namespace tavrion::scanner {
namespace {

using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;
using ::testing::ElementsAre;

constexpr const char* kAddress = "https://feeds.test/v2/{auth-key}/recent.csv";

std::vector<std::string> texts_of(const FeedEntries& entries) {
    return {entries.entries().begin(), entries.entries().end()};
}

TEST(FeedCache, ACopyComesBackAsItWasWritten) {
    TemporaryFolder folder;
    // The folder and its parents are made on the first write.
    const FeedCache cache(folder / "data" / "feed_cache");
    FeedEntries entries;
    for (const char* entry : {"http://a.test/1", "", "b\xC3\xA9.test", "# kept"}) {
        entries.add_view(entry);
    }
    const FeedCopy written{kAddress,
                           {"W/\"5f-\xC3\xA9\"", "Sun, 20 Dec 2026 10:00:00 GMT"},
                           FeedClock::time_point(std::chrono::milliseconds(1'766'224'800'123)),
                           copy_text_of(entries)};
    ASSERT_EQ(cache.write("phishing_domains", written), "");
    EXPECT_EQ(cache.file_of("phishing_domains"),
              folder / "data" / "feed_cache" / "phishing_domains.feed");

    const CacheRead read = cache.read("phishing_domains", kAddress);
    ASSERT_TRUE(read.copy) << read.problem;
    EXPECT_EQ(read.copy->address, written.address);
    EXPECT_EQ(read.copy->validators.etag, written.validators.etag);
    EXPECT_EQ(read.copy->validators.last_modified, written.validators.last_modified);
    EXPECT_EQ(read.copy->fetched_at, written.fetched_at);
    EXPECT_THAT(texts_of(entries_of_copy(read.copy->entries)),
                ElementsAre("http://a.test/1", "", "b\xC3\xA9.test", "# kept"));

    // The file is pure ASCII, as every document of the data folder.
    for (const char c : read_bytes(cache.file_of("phishing_domains")).substr(0, 200)) {
        if (c == '\n') {
            break;
        }
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    }

    EXPECT_FALSE(cache.read("missing", kAddress).copy);
    EXPECT_EQ(cache.read("missing", kAddress).problem, "");
    EXPECT_EQ(cache.read("phishing_domains", "https://feeds.test/other").problem,
              "copia di un altro indirizzo");
}

// A FIFO swapped in for a copy between a look at the path and the open
// blocked the reader in open() for ever. Here another thread keeps swapping a
// FIFO and a copy in the copy's place while the cache is read; every read must
// come back, with the copy or with "file illeggibile".
TEST(FeedCache, AFifoSwappedInNeverBlocksTheReader) {
    TemporaryFolder folder;
    const FeedCache cache(folder / "feed_cache");
    FeedEntries entries;
    entries.add_view("phish.test");
    ASSERT_EQ(
        cache.write("phishing_domains", {kAddress, {}, FeedClock::now(), copy_text_of(entries)}),
        "");
    const std::filesystem::path copy = cache.file_of("phishing_domains");
    const std::filesystem::path saved = folder / "saved.feed";
    const std::filesystem::path fifo = folder / "swap.fifo";
    std::filesystem::copy_file(copy, saved);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            ::mkfifo(fifo.c_str(), 0600);
            std::filesystem::rename(fifo, copy);
            std::filesystem::copy_file(saved, fifo,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(fifo, copy);
        }
    });
    constexpr int kReads = 2000;
    auto reads = std::async(std::launch::async, [&] {
        int fifo_reads = 0;
        for (int i = 0; i < kReads; ++i) {
            const CacheRead read = cache.read("phishing_domains", kAddress);
            EXPECT_TRUE(read.copy || read.problem == "file illeggibile") << read.problem;
            fifo_reads += read.copy ? 0 : 1;
        }
        return fifo_reads;
    });
    // A bound against a reader that hangs, not a speed goal.
    const bool came_back = reads.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    stop = true;
    swapper.join();
    if (!came_back) {
        // The reader is stuck on a FIFO no path names any more; nothing can
        // release it, and waiting for it would hang the test program.
        std::fputs("a read of the cache blocked\n", stderr);
        std::_Exit(EXIT_FAILURE);
    }
    EXPECT_GT(reads.get(), 0) << "the FIFO was never met";
}

TEST(FeedCache, AHeaderThatDisagreesWithItsEntriesIsDamaged) {
    TemporaryFolder folder;
    const FeedCache cache(folder.path());
    ASSERT_EQ(cache.write("feed", {kAddress, {}, FeedClock::now(), "a.test\nb.test\n"}), "");
    const std::string whole = read_bytes(cache.file_of("feed"));
    struct Case {
        const char* why;
        std::string bytes;
        const char* problem;
    };
    std::string swapped = whole;
    swapped.replace(swapped.find("a.test\nb.test"), 13, "a.test b.test");  // same size, other bytes
    std::string longer = whole + "c.test\n";
    std::string miscounted = whole;
    miscounted.replace(miscounted.find("\"entries\": 2"), 12, "\"entries\": 3");
    std::string far_future = whole;
    const std::size_t time_at = far_future.find("\"fetched_at_ms\": ") + 17;
    far_future.replace(time_at, far_future.find(',', time_at) - time_at, "18446744073709551615");
    const std::vector<Case> cases{
        {"a fetch time beyond the clock", far_future, "file danneggiato"},
        {"an entry joined to the next", swapped, "file danneggiato"},
        {"more bytes than the header says", longer, "file danneggiato"},
        {"a count that is not the entries'", miscounted, "file danneggiato"},
        {"an empty file", "", "file troncato"},
        {"a header that is not JSON", "tavrion-feed-copy 1\n{not json}\n", "file danneggiato"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        write_bytes(cache.file_of("feed"), row.bytes);
        const CacheRead read = cache.read("feed", kAddress);
        EXPECT_FALSE(read.copy);
        EXPECT_EQ(read.problem, row.problem);
    }
}

}  // namespace
}  // namespace tavrion::scanner

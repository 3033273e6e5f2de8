/*
 * Checks that a feed packed as a ZIP archive is unpacked to its first file, and that a bad archive
 * gives an error and no content. The good archives come from zip_of; the bad ones are mostly made
 * by changing single bytes at known places of the ZIP headers.
 */
#include "scanner/feeds/feed_archive.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scanner/feeds/tests/test_zip.h"

namespace tavrion::scanner {
namespace {

using testing::zip_of;

const std::string kCsv =
    "# id,dateadded,url,url_status\n\"1\",\"2026-12-20\",\"http://evil.test/a\",\"online\"\n";

TEST(FeedArchive, ReadsTheFirstFileStoredOrDeflated) {
    for (const bool deflated : {true, false}) {
        SCOPED_TRACE(deflated ? "deflated" : "stored");
        // The folder comes first in the archive, so the reader has to pass over it to reach the
        // CSV.
        const std::string archive = zip_of({{"csv/", "", false}, {"recent.csv", kCsv, deflated}});
        ASSERT_TRUE(is_zip_archive(archive));
        const UnzippedFile file = first_file_of_zip(archive, 1 << 20);
        ASSERT_TRUE(file.content) << file.error;
        EXPECT_EQ(*file.content, kCsv);
    }
    EXPECT_FALSE(is_zip_archive(kCsv));
}

TEST(FeedArchive, RefusesArchivesItCannotTrust) {
    const std::string good = zip_of({{"recent.csv", kCsv}});
    std::string wrong_checksum = good;
    wrong_checksum[14] = static_cast<char>(wrong_checksum[14] ^ 1);  // the local CRC is not read
    // In a central directory header the CRC-32 starts 16 bytes after the signature and the
    // uncompressed size 24 bytes after it.
    const std::size_t central_crc = good.find("PK\x01\x02") + 16;
    wrong_checksum[central_crc] = static_cast<char>(wrong_checksum[central_crc] ^ 1);
    std::string damaged_data = good;
    // A local header has 30 bytes and "recent.csv" adds 10, so without an extra field byte 40 is
    // the first of the compressed data.
    damaged_data[40] = static_cast<char>(damaged_data[40] ^ 0x55);
    // A file that claims to be small: inflating stops at the limit all the same.
    std::string understated = zip_of({{"big.csv", std::string(1 << 20, 'a')}});
    const std::size_t claimed_size = understated.find("PK\x01\x02") + 24;
    // ZIP numbers are little-endian, so these four bytes claim a size of 10 for a file of 1 MiB.
    understated.replace(claimed_size, 4, std::string("\x0a\0\0\0", 4));

    struct Case {
        const char* why;
        std::string archive;
        std::size_t limit;
    };
    const std::vector<Case> cases{
        {"cut short", good.substr(0, good.size() / 2), 1 << 20},
        {"wrong checksum", wrong_checksum, 1 << 20},
        {"damaged data", damaged_data, 1 << 20},
        {"larger than the limit", good, kCsv.size() - 1},
        {"declared larger than the limit", zip_of({{"big.csv", std::string(1 << 20, 'a')}}), 1000},
        {"inflating past the limit", understated, 1000},
        {"encrypted", zip_of({{"recent.csv", kCsv, true, 1}}), 1 << 20},
        {"only a folder", zip_of({{"csv/", "", false}}), 1 << 20},
        {"no archive at all", kCsv, 1 << 20},
    };
    // The limit is part of each row: kCsv.size() - 1 refuses by a single byte an archive that is
    // otherwise good.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        const UnzippedFile file = first_file_of_zip(row.archive, row.limit);
        EXPECT_FALSE(file.content);
        EXPECT_FALSE(file.error.empty());
    }
}

}  // namespace
}  // namespace tavrion::scanner

/*
 * Extracts the first non-folder entry of a zip archive held in memory. It works from the back: the
 * end record locates the central directory, the directory entry gives the sizes, method and
 * checksum, and the local header it points to gives the start of the data. The data is then copied
 * or inflated under the caller's limit and checked against the CRC. Offsets and lengths come from
 * the archive itself, so each is compared with the archive's size before it is used to read.
 */
#include "scanner/feeds/feed_archive.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <zlib.h>

namespace tavrion::scanner {
namespace {

constexpr std::string_view kLocalHeaderSignature{"PK\x03\x04", 4};
constexpr std::string_view kCentralHeaderSignature{"PK\x01\x02", 4};
constexpr std::string_view kEndSignature{"PK\x05\x06", 4};

// Fixed sizes of the records and the offsets of the fields read from them.
constexpr std::size_t kEndRecordSize = 22;
// The comment's length is a 16-bit field, which bounds how far before the archive's end the end
// record can start.
constexpr std::size_t kLongestEndComment = 0xFFFF;
constexpr std::size_t kEndEntryCount = 10;
constexpr std::size_t kEndDirectoryOffset = 16;

constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kCentralFlags = 8;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralCrc = 16;
constexpr std::size_t kCentralCompressedSize = 20;
constexpr std::size_t kCentralSize = 24;
constexpr std::size_t kCentralNameLength = 28;
constexpr std::size_t kCentralExtraLength = 30;
constexpr std::size_t kCentralCommentLength = 32;
constexpr std::size_t kCentralLocalOffset = 42;

constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLocalNameLength = 26;
constexpr std::size_t kLocalExtraLength = 28;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
// A 32-bit size or offset with all bits set means that the real value is in a zip64 extra field,
// which is not parsed here.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr std::size_t kInflateChunk = std::size_t{64} * 1024;

// Little-endian: the bytes 0x34 0x12 give 0x1234. The casts to unsigned char keep bytes from 0x80
// up from being sign-extended into the other half. There is no bounds check here, so callers must
// know that at + 1 lies within the bytes.
std::uint16_t read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t read32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(read16(bytes, at)) |
           static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}

// first_file_entry fills this by position, so the order of the fields must match its initialiser.
struct FileEntry {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t size = 0;
    std::uint32_t local_offset = 0;
};

UnzippedFile failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

// Searches backwards, since a comment of unknown length may follow the record. For 100000 bytes,
// last is 99978 and first is 99978 - 65535 = 34443. The search starts no later than 22 bytes
// before the end, so the record's fixed fields can be read wherever a match is found.
std::optional<std::size_t> end_record_at(std::string_view archive) {
    if (archive.size() < kEndRecordSize) {
        return std::nullopt;
    }
    const std::size_t last = archive.size() - kEndRecordSize;
    const std::size_t first = last > kLongestEndComment ? last - kLongestEndComment : 0;
    // Compares and then decrements, so that last and first are both examined and the unsigned
    // index ends correctly when first is 0.
    for (std::size_t at = last + 1; at-- > first;) {
        if (archive.substr(at, kEndSignature.size()) == kEndSignature) {
            return at;
        }
    }
    return std::nullopt;
}

// The central directory's first entry that is not a folder.
std::optional<FileEntry> first_file_entry(std::string_view archive, std::size_t end_record) {
    std::size_t at = read32(archive, end_record + kEndDirectoryOffset);
    const std::uint16_t count = read16(archive, end_record + kEndEntryCount);
    for (std::uint16_t index = 0; index < count; ++index) {
        // The size test must come first: substr throws when its start lies past the end, and the
        // directory offset may be any 32-bit value.
        if (at + kCentralHeaderSize > archive.size() ||
            archive.substr(at, kCentralHeaderSignature.size()) != kCentralHeaderSignature) {
            return std::nullopt;
        }
        // The name, the extra field and the comment follow the fixed part, and all three count
        // towards the distance to the next record. Just the name is read, so just the name is
        // bounds-checked here; a step past the end is caught by the next round's size test.
        const std::size_t name_length = read16(archive, at + kCentralNameLength);
        const std::size_t record_length = kCentralHeaderSize + name_length +
                                          read16(archive, at + kCentralExtraLength) +
                                          read16(archive, at + kCentralCommentLength);
        if (at + kCentralHeaderSize + name_length > archive.size()) {
            return std::nullopt;
        }
        const std::string_view name = archive.substr(at + kCentralHeaderSize, name_length);
        // A folder is recognised by the slash that ends its name.
        if (!name.ends_with('/')) {
            return FileEntry{
                read16(archive, at + kCentralFlags), read16(archive, at + kCentralMethod),
                read32(archive, at + kCentralCrc),   read32(archive, at + kCentralCompressedSize),
                read32(archive, at + kCentralSize),  read32(archive, at + kCentralLocalOffset)};
        }
        at += record_length;
    }
    return std::nullopt;
}

// Takes the compressed size from the directory entry, but the name and extra lengths from the
// local header, whose extra field can differ in length from the directory's. A header at offset 0
// with an 8-byte name and no extra field puts the data at 38.
std::optional<std::string_view> compressed_data(std::string_view archive, const FileEntry& entry) {
    const std::size_t at = entry.local_offset;
    if (at + kLocalHeaderSize > archive.size() ||
        archive.substr(at, kLocalHeaderSignature.size()) != kLocalHeaderSignature) {
        return std::nullopt;
    }
    const std::size_t start = at + kLocalHeaderSize + read16(archive, at + kLocalNameLength) +
                              read16(archive, at + kLocalExtraLength);
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (start > archive.size() || archive.size() - start < entry.compressed_size) {
        return std::nullopt;
    }
    return archive.substr(start, entry.compressed_size);
}

// Decompresses through a fixed 64 KiB buffer, so memory grows with the output really produced and
// not with the size the archive declares. Once inflateInit2 has succeeded, each way out must call
// inflateEnd, or zlib's state leaks.
UnzippedFile inflate_raw(std::string_view data, std::size_t limit) {
    z_stream stream{};
    // Negative window bits select raw deflate: zip data has no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return failure("cannot start decompressing the archive");
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    // The data's length comes from a 32-bit field of the directory, so the cast loses nothing.
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    std::array<char, kInflateChunk> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // Tested before the append, so out never grows beyond the limit.
        if (out.size() + produced > limit) {
            inflateEnd(&stream);
            return failure("the archived feed is larger than its limit");
        }
        out.append(chunk.data(), produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // the data ended before the stream did
        }
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END proves that the stream is complete. Data that is cut short stops with
    // Z_BUF_ERROR and ends up here, as corrupt data does.
    if (status != Z_STREAM_END) {
        return failure("the archive's data is damaged");
    }
    return {std::move(out), {}};
}

}  // namespace

bool is_zip_archive(std::string_view bytes) {
    return bytes.starts_with(kLocalHeaderSignature);
}

UnzippedFile first_file_of_zip(std::string_view archive, std::size_t limit) {
    const std::optional<std::size_t> end_record = end_record_at(archive);
    if (!end_record) {
        return failure("the archive has no directory");
    }
    const std::optional<FileEntry> entry = first_file_entry(archive, *end_record);
    if (!entry) {
        return failure("the archive holds no readable file");
    }
    if ((entry->flags & kEncryptedFlag) != 0) {
        return failure("the archive is encrypted");
    }
    // Comes before the limit test, since the marker would otherwise be taken for a size of almost
    // 4 GiB and be reported as too large.
    if (entry->compressed_size == kZip64Marker || entry->size == kZip64Marker ||
        entry->local_offset == kZip64Marker) {
        return failure("the archive is in the zip64 form");
    }
    // Refuses on the declared size before any decompression. The declaration may be wrong, so the
    // bytes actually stored or inflated are measured against the limit as well.
    if (entry->size > limit) {
        return failure("the archived feed is larger than its limit");
    }
    const std::optional<std::string_view> data = compressed_data(archive, *entry);
    if (!data) {
        return failure("the archive is cut short");
    }
    UnzippedFile file;
    if (entry->method == kStored) {
        if (data->size() > limit) {
            return failure("the archived feed is larger than its limit");
        }
        file = {std::string(*data), {}};
    } else if (entry->method == kDeflated) {
        file = inflate_raw(*data, limit);
    } else {
        return failure("the archive uses an unsupported compression method");
    }
    // Skipped when inflating failed, so that the earlier error is the one returned.
    if (file.content && crc32(0L, reinterpret_cast<const Bytef*>(file.content->data()),
                              static_cast<uInt>(file.content->size())) != entry->crc) {
        return failure("the archive's checksum does not match");
    }
    return file;
}

}  // namespace tavrion::scanner

/*
 * Builds zip archives in memory, so a test needs no files on disk. zip_of walks its files once and
 * grows two strings side by side: the archive, with each local header and its data, and the
 * central directory, whose records point back at those headers. The directory is appended only
 * after the last file, when its own offset is known, and the end record closes the archive. All
 * numbers go through put16 and put32, which write the low byte first, as the format demands.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

// Zip archives for tests of feeds that arrive zipped.
namespace tavrion::scanner::testing {

inline void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first, so 0x01020304 comes out as the bytes 04 03 02 01.
inline void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline std::string raw_deflate(const std::string& content) {
    z_stream stream{};
    // Negative window bits give a bare deflate stream: a zip member carries no zlib header or
    // checksum trailer.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is the worst case for this stream's settings, so it is asked after the
    // initialisation, and one Z_FINISH call has room for all the output.
    std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the unused part of the bound; total_out is read while the stream is still open.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct ArchivedFile {
    std::string name;
    std::string content;
    bool deflated = true;
    // Written as given into both headers; it does not change how the data is stored.
    std::uint16_t flags = 0;
};

// A zip archive as common tools write it: local headers with the data, then
// the central directory and its end record.
inline std::string zip_of(const std::vector<ArchivedFile>& files) {
    std::string archive;
    std::string directory;
    for (const ArchivedFile& file : files) {
        const std::string data = file.deflated ? raw_deflate(file.content) : file.content;
        // The checksum covers the content before compression, also for a deflated file.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(file.content.data()),
                  static_cast<uInt>(file.content.size())));
        // Taken before the local header is appended, so it marks where that header starts: 0 for
        // the first file.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto method = static_cast<std::uint32_t>(file.deflated ? 8 : 0);
        archive += "PK\x03\x04";
        put16(archive, 20);
        put16(archive, file.flags);
        put16(archive, method);
        put32(archive, 0);  // time and date
        put32(archive, crc);
        put32(archive, static_cast<std::uint32_t>(data.size()));
        put32(archive, static_cast<std::uint32_t>(file.content.size()));
        put16(archive, static_cast<std::uint32_t>(file.name.size()));
        put16(archive, 0);
        archive += file.name + data;

        directory += "PK\x01\x02";
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, file.flags);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, static_cast<std::uint32_t>(data.size()));
        put32(directory, static_cast<std::uint32_t>(file.content.size()));
        put16(directory, static_cast<std::uint32_t>(file.name.size()));
        put32(directory, 0);  // extra and comment lengths
        put32(directory, 0);  // disk and internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += file.name;
    }
    const auto directory_offset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    archive += "PK\x05\x06";
    put32(archive, 0);
    // The count is written twice, for this disk and for the whole archive, which agree since there
    // is only one disk.
    put16(archive, static_cast<std::uint32_t>(files.size()));
    put16(archive, static_cast<std::uint32_t>(files.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directory_offset);
    put16(archive, 0);
    return archive;
}

}  // namespace tavrion::scanner::testing

/*
 * Turns a downloaded feed into a self-describing file and back. Writing derives the count, size
 * and SHA-256 from the entries, puts them in a one-line JSON header after the format line, and
 * replaces the file in one step. Reading goes through the same layout in order and returns either
 * a whole copy or a reason, never a partial copy. The two directions must change together, as the
 * reader rejects whatever does not match its header.
 */
#include "scanner/feeds/feed_cache.h"

#include <array>
#include <openssl/evp.h>

#include "storage/data_folder.h"
#include "storage/json_document.h"
#include "storage/json_members.h"
#include "storage/platform.h"
#include "text/json_text_writer.h"

namespace tavrion::scanner {
namespace {

using storage::count_member;
using storage::string_member;

// The newline belongs to the marker: it is stripped along with it, so the JSON header starts right
// after. A different number here makes existing files read as damaged.
constexpr std::string_view kFormatLine = "tavrion-feed-copy 1\n";
// The JSON line ahead of the entries is a few hundred bytes; this bounds it
// for any address and validators a server could send.
constexpr std::size_t kLongestHeader = std::size_t{64} << 10;

// Fetch times in milliseconds since 1970; later ones do not fit the clock.
constexpr std::uint64_t kLatestFetchTime = static_cast<std::uint64_t>(
    std::chrono::duration_cast<std::chrono::milliseconds>(FeedClock::duration::max()).count() / 2);

// These names are used by both copy_file_bytes and copy_from_bytes; renaming one makes the files
// already on disk unreadable, because a missing member counts as damage.
constexpr const char* kAddress = "address";
constexpr const char* kEtag = "etag";
constexpr const char* kLastModified = "last_modified";
constexpr const char* kFetchedAt = "fetched_at_ms";
constexpr const char* kEntryCount = "entries";
constexpr const char* kBytes = "bytes";
constexpr const char* kSha256 = "sha256";

// The reasons a copy is not used, as the log gives them.
constexpr std::string_view kUnreadable = "file illeggibile";
constexpr std::string_view kDamaged = "file danneggiato";
constexpr std::string_view kTruncated = "file troncato";
constexpr std::string_view kForeign = "copia di un altro indirizzo";
constexpr std::string_view kTooLarge = "oltre il limite di 64 MiB";

// Two lowercase digits per byte, high half first, so 0xAF becomes "af" and a digest takes 64
// characters. The result is compared as text with the stored checksum, so the case matters. A
// failed digest gives an empty string.
std::string sha256_hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        return {};
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0F];
    }
    return hex;
}

// Counts line ends, not lines: "a\nb" gives 1. This equals the number of entries just when the
// text ends with a newline, which copy_from_bytes checks alongside it.
std::size_t line_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += c == '\n' ? 1 : 0;
    }
    return count;
}

CacheRead unusable(std::string_view problem) {
    return {std::nullopt, std::string(problem)};
}

}  // namespace

// Checked from its first line to its last byte.
CacheRead copy_from_bytes(std::string_view bytes, std::string_view address) {
    if (!bytes.starts_with(kFormatLine)) {
        // Bytes that stop inside the format line, or an empty file, count as truncated; bytes that
        // differ from it count as damaged. So "tavrion-fe" is truncated, while a line ending in 2
        // instead of 1 is damaged.
        return unusable(kFormatLine.starts_with(bytes) ? kTruncated : kDamaged);
    }
    bytes.remove_prefix(kFormatLine.size());
    const std::size_t header_end = bytes.find('\n');
    if (header_end == std::string_view::npos) {
        // Without a line end the header is either cut off or no header at all; from 64 KiB on it
        // is taken for the latter.
        return unusable(bytes.size() < kLongestHeader ? kTruncated : kDamaged);
    }
    const std::optional<storage::Json> header =
        storage::parse_document(bytes.substr(0, header_end));
    if (!header || !header->is_object()) {
        return unusable(kDamaged);
    }
    const std::string* stored_address = string_member(*header, kAddress);
    const std::string* etag = string_member(*header, kEtag);
    const std::string* last_modified = string_member(*header, kLastModified);
    const std::string* checksum = string_member(*header, kSha256);
    const auto fetched_at = count_member(*header, kFetchedAt);
    const auto entry_count = count_member(*header, kEntryCount);
    const auto size = count_member(*header, kBytes);
    if (stored_address == nullptr || etag == nullptr || last_modified == nullptr ||
        checksum == nullptr || !fetched_at || !entry_count || !size) {
        return unusable(kDamaged);
    }
    // The clock may count in finer ticks than milliseconds, so a huge value would overflow in the
    // conversion to a time_point below. The bound is half of the clock's range.
    if (*fetched_at > kLatestFetchTime) {
        return unusable(kDamaged);
    }
    // Compared before the entries are examined, so a copy from another address is reported as such
    // even if its entries are damaged too.
    if (*stored_address != address) {
        return unusable(kForeign);
    }
    const std::string_view entries = bytes.substr(header_end + 1);
    // The cheap size test goes before the hash and tells a file cut short from one with surplus
    // bytes.
    if (entries.size() != *size) {
        return unusable(entries.size() < *size ? kTruncated : kDamaged);
    }
    // An empty feed is valid with a count of 0. Otherwise the last entry must end with a newline,
    // or the line count would miss it.
    if (sha256_hex(entries) != *checksum || line_count(entries) != *entry_count ||
        (!entries.empty() && !entries.ends_with('\n'))) {
        return unusable(kDamaged);
    }
    FeedCopy copy;
    copy.address = *stored_address;
    copy.validators = {*etag, *last_modified};
    copy.fetched_at = FeedClock::time_point(std::chrono::milliseconds(*fetched_at));
    copy.entries = std::string(entries);
    return {std::move(copy), {}};
}

// The fetch time is cut to whole milliseconds, so a copy read back may differ from the original by
// less than one.
std::string copy_file_bytes(const FeedCopy& copy) {
    const auto fetched_at =
        std::chrono::duration_cast<std::chrono::milliseconds>(copy.fetched_at.time_since_epoch());
    storage::Json header = storage::Json::object();
    header[kAddress] = copy.address;
    header[kEtag] = copy.validators.etag;
    header[kLastModified] = copy.validators.last_modified;
    // A time before 1970 is stored as 0. Cast directly, -1 would become 2^64 - 1, which the reader
    // rejects as beyond kLatestFetchTime.
    header[kFetchedAt] = static_cast<std::uint64_t>(std::max<std::int64_t>(fetched_at.count(), 0));
    header[kEntryCount] = static_cast<std::uint64_t>(line_count(copy.entries));
    header[kBytes] = static_cast<std::uint64_t>(copy.entries.size());
    header[kSha256] = sha256_hex(copy.entries);

    std::string bytes(kFormatLine);
    // The header must stay on one line, since the reader ends it at the first newline.
    bytes += text::write_json_text(header, text::kSingleLineStyle);
    bytes += '\n';
    bytes += copy.entries;
    return bytes;
}

FeedCache::FeedCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path FeedCache::file_of(std::string_view name) const {
    return folder_ / (std::string(name) + storage::kFeedCopyExtension);
}

// The size limit adds the format line and the longest header to the feed's own limit, so a feed of
// exactly the permitted size still fits with its header.
CacheRead FeedCache::read(std::string_view name, std::string_view address) const {
    // Opened without following a link and without waiting: a FIFO swapped in
    // for the copy never blocks the scan.
    const storage::platform::RegularFileRead file = storage::platform::read_regular_file(
        file_of(name), kFeedSizeLimit + kFormatLine.size() + kLongestHeader);
    switch (file.outcome) {
        case storage::platform::FileReadOutcome::missing:
            // Neither copy nor problem: a first run without a file is not an error to log.
            return {};
        case storage::platform::FileReadOutcome::too_large:
            return unusable(kTooLarge);
        case storage::platform::FileReadOutcome::not_a_file:
        case storage::platform::FileReadOutcome::unreadable:
            return unusable(kUnreadable);
        case storage::platform::FileReadOutcome::read:
            break;
    }
    return copy_from_bytes(file.bytes, address);
}

// The folder has to exist before the file can be put in it. A failure of either step comes back as
// its text, and an empty result means that the copy was written.
std::string FeedCache::write(std::string_view name, const FeedCopy& copy) const {
    const storage::FolderOutcome folder = storage::ensure_folder(folder_);
    if (!folder.created) {
        return folder.error;
    }
    return storage::platform::replace_file_atomically(file_of(name), copy_file_bytes(copy));
}

std::string copy_text_of(const FeedEntries& entries) {
    std::string text;
    // One extra byte per entry leaves room for its newline.
    text.reserve(entries.characters() + entries.entries().size());
    for (const std::string_view entry : entries.entries()) {
        text += entry;
        text += '\n';
    }
    return text;
}

// Reverses copy_text_of. For "a\nb\n" the start moves from 0 to 2 to 4 and the loop ends there, so
// the final newline yields no empty entry. A last line without a newline is still added, and an
// empty line in between is passed on as an empty view.
FeedEntries entries_of_copy(std::string_view text) {
    FeedEntries entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            entries.add_view(text.substr(start));
            break;
        }
        entries.add_view(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

}  // namespace tavrion::scanner

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Reading and writing the documents of the data folder.
namespace tavrion::storage {

using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this make text that is not a
// document: writing and comparing values recurse once per level, and no
// document of the suite nests more than a few levels.
inline constexpr std::size_t kMaxDocumentDepth = 512;

// Text with more values than this is not a document: each value costs a few
// dozen bytes of memory once read, whatever few bytes of text it took, so a
// planted file of bare commas and zeros cannot fill the memory. A blacklist
// as large as kMaxBlacklistBytes allows holds about two million domains.
inline constexpr std::size_t kMaxDocumentValues = std::size_t{1} << 22;

// Larger files are not documents of the suite: the settings are a few hundred
// bytes, while reading a damaged or planted file of hundreds of megabytes
// would stall a window's start and fill its memory.
inline constexpr std::uintmax_t kMaxDocumentBytes = std::uintmax_t{16} << 20;

// Blacklists grow much larger than the settings: a list of 700,000 domains
// takes about 22 MB.
inline constexpr std::uintmax_t kMaxBlacklistBytes = std::uintmax_t{64} << 20;

// An allowlist of 100,000 entries, each with a note and its dates, takes
// about 20 MB.
inline constexpr std::uintmax_t kMaxAllowlistBytes = std::uintmax_t{64} << 20;

// What the suite expects of one document: its size bound and, when the
// document has one, the type of its top-level value.
struct DocumentKind {
    std::uintmax_t max_bytes = kMaxDocumentBytes;
    std::optional<Json::value_t> type;
};

inline constexpr DocumentKind kSettingsDocument{kMaxDocumentBytes, Json::value_t::object};
inline constexpr DocumentKind kBlacklistDocument{kMaxBlacklistBytes, Json::value_t::array};
inline constexpr DocumentKind kAllowlistDocument{kMaxAllowlistBytes, Json::value_t::array};

enum class DocumentState {
    missing,   // nothing at the path
    usable,    // `value` holds the document
    unusable,  // something is there that is not such a document; `problem` says why
};

struct DocumentRead {
    DocumentState state = DocumentState::missing;
    Json value;
    std::string problem;  // in the windows' language, for the user
};

// Reads the document at `path` by the rules below, and says what stands in
// its place when it is not a document of that kind. A path that names a
// folder or anything else but a file counts as unusable too.
DocumentRead read_document(const std::filesystem::path& path, const DocumentKind& kind);

// Reads the document at `path`. A missing, unreadable or empty file, bytes that
// are not UTF-8, a leading byte-order mark, text that is not one JSON value,
// a value nested deeper than kMaxDocumentDepth or holding more than
// kMaxDocumentValues values, and a file larger than `max_bytes` all give
// `default_value`, silently; the file is left untouched. When a member name
// occurs twice in one object, the later value counts, in the first one's
// place.
Json load_json(const std::filesystem::path& path, const Json& default_value,
               std::uintmax_t max_bytes = kMaxDocumentBytes);

// Parses document text by the same rules; nothing when it is not a document.
std::optional<Json> parse_document(std::string_view bytes,
                                   std::uintmax_t max_bytes = kMaxDocumentBytes);

// The document's text: four blanks per level, every non-ASCII character
// escaped, the platform's line endings, no line break after the last bracket.
std::string document_text(const Json& document);

struct WriteOutcome {
    bool written = false;
    std::string error;  // the system's reason when nothing was written
};

// Replaces the document atomically: a failed write leaves the old file intact.
WriteOutcome write_document(const std::filesystem::path& path, const Json& document);

}  // namespace tavrion::storage

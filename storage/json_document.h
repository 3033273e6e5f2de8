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

// Reads the document at `path`. A missing, unreadable or empty file, bytes that
// are not UTF-8, a leading byte-order mark, text that is not one JSON value and
// a value nested deeper than kMaxDocumentDepth and a file larger than
// kMaxDocumentBytes all give `default_value`,
// silently; the file is left untouched. When a member name occurs twice in one
// object, the later value counts, in the first one's place.
Json load_json(const std::filesystem::path& path, const Json& default_value);

// Arrays and objects nested deeper than this make text that is not a
// document: writing and comparing values recurse once per level, and no
// document of the suite nests more than a few levels.
inline constexpr std::size_t kMaxDocumentDepth = 512;

// Larger files are not documents of the suite: the settings are a few hundred
// bytes and a blacklist of half a million typed domains fits easily, while
// reading a damaged or planted file of hundreds of megabytes would stall a
// window's start and fill its memory.
inline constexpr std::uintmax_t kMaxDocumentBytes = std::uintmax_t{16} << 20;

// Parses document text by the same rules; nothing when it is not a document.
std::optional<Json> parse_document(std::string_view bytes);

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

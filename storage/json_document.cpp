#include "storage/json_document.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "storage/platform.h"
#include "text/json_text_writer.h"
#include "text/unicode_text.h"

namespace tavrion::storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// True when arrays and objects nest deeper than `limit`. Exact for valid
// JSON; for anything else the answer does not matter, as it fails to parse.
bool nests_deeper_than(std::string_view bytes, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parse_document(std::string_view bytes) {
    // The JSON parser would skip a byte-order mark, and it takes a NUL byte
    // for the end of the text; JSON text holds neither.
    if (bytes.size() > kMaxDocumentBytes || bytes.starts_with(kByteOrderMark) ||
        bytes.find('\0') != std::string_view::npos || !text::is_valid_utf8(bytes) ||
        nests_deeper_than(bytes, kMaxDocumentDepth)) {
        return std::nullopt;
    }
    Json value = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

Json load_json(const std::filesystem::path& path, const Json& default_value) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMaxDocumentBytes || error) {
        return default_value;
    }
    const auto bytes = read_whole_file(path);
    if (!bytes) {
        return default_value;
    }
    auto value = parse_document(*bytes);
    return value ? std::move(*value) : default_value;
}

std::string document_text(const Json& document) {
    return text::write_json_text(document, {text::kDocumentIndent, platform::line_ending()});
}

WriteOutcome write_document(const std::filesystem::path& path, const Json& document) {
    const std::string failure = platform::replace_file_atomically(path, document_text(document));
    return {failure.empty(), failure};
}

}  // namespace tavrion::storage

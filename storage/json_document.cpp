#include "storage/json_document.h"

#include "storage/platform.h"
#include "text/json_text_writer.h"
#include "text/unicode_text.h"

namespace tavrion::storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The problems a reader names when something stands in a document's place.
constexpr const char* kNotAFileProblem = "non è un file";
constexpr const char* kUnreadableProblem = "non si può leggere";
constexpr const char* kTooLargeProblem = "supera il limite di %1 MiB";
constexpr const char* kNotJsonProblem = "non è un documento JSON valido";
constexpr const char* kNotAnObjectProblem = "non contiene un oggetto JSON";
constexpr const char* kNotAnArrayProblem = "non contiene un elenco JSON";

// True when arrays and objects nest deeper than `max_depth`, or the text
// holds more than `max_values` values (counted from the brackets, commas and
// colons that separate them). Exact enough for valid JSON; anything else
// fails to parse anyway.
bool exceeds_shape_bounds(std::string_view bytes, std::size_t max_depth, std::size_t max_values) {
    std::size_t depth = 0;
    std::size_t values = 1;
    bool in_string = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > max_depth || ++values > max_values) {
                    return true;
                }
                break;
            case ']':
            case '}':
                depth -= depth > 0 ? 1 : 0;
                break;
            case ',':
            case ':':
                if (++values > max_values) {
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

std::string with_number(std::string_view pattern, std::uintmax_t number) {
    std::string text(pattern);
    text.replace(text.find("%1"), 2, std::to_string(number));
    return text;
}

DocumentRead unusable(std::string problem) {
    return {DocumentState::unusable, Json(), std::move(problem)};
}

const char* wrong_type_problem(Json::value_t expected) {
    return expected == Json::value_t::array ? kNotAnArrayProblem : kNotAnObjectProblem;
}

}  // namespace

std::optional<Json> parse_document(std::string_view bytes, std::uintmax_t max_bytes) {
    // The JSON parser would skip a byte-order mark, and it takes a NUL byte
    // for the end of the text; JSON text holds neither.
    if (bytes.size() > max_bytes || bytes.starts_with(kByteOrderMark) ||
        bytes.find('\0') != std::string_view::npos || !text::is_valid_utf8(bytes) ||
        exceeds_shape_bounds(bytes, kMaxDocumentDepth, kMaxDocumentValues)) {
        return std::nullopt;
    }
    Json value = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

DocumentRead read_document(const std::filesystem::path& path, const DocumentKind& kind) {
    // Opened without following a link and without waiting, and checked on
    // the open file: a FIFO, a device or a link swapped in after any look at
    // the path never blocks the reader nor leads it elsewhere.
    platform::RegularFileRead file = platform::read_regular_file(path, kind.max_bytes);
    switch (file.outcome) {
        case platform::FileReadOutcome::missing:
            return {};
        case platform::FileReadOutcome::not_a_file:
            return unusable(kNotAFileProblem);
        case platform::FileReadOutcome::too_large:
            return unusable(with_number(kTooLargeProblem, kind.max_bytes >> 20));
        case platform::FileReadOutcome::unreadable:
            return unusable(std::string(kUnreadableProblem) + ": " + file.error);
        case platform::FileReadOutcome::read:
            break;
    }
    auto value = parse_document(file.bytes, kind.max_bytes);
    file.bytes = std::string();  // only the value is kept from here on
    if (!value) {
        return unusable(kNotJsonProblem);
    }
    if (kind.type && value->type() != *kind.type) {
        return unusable(wrong_type_problem(*kind.type));
    }
    return {DocumentState::usable, std::move(*value), {}};
}

Json load_json(const std::filesystem::path& path, const Json& default_value,
               std::uintmax_t max_bytes) {
    DocumentRead read = read_document(path, {max_bytes, std::nullopt});
    if (read.state != DocumentState::usable) {
        return default_value;
    }
    return std::move(read.value);
}

std::string document_text(const Json& document) {
    return text::write_json_text(document, {text::kDocumentIndent, platform::line_ending()});
}

WriteOutcome write_document(const std::filesystem::path& path, const Json& document) {
    const std::string failure = platform::replace_file_atomically(path, document_text(document));
    return {failure.empty(), failure};
}

}  // namespace tavrion::storage

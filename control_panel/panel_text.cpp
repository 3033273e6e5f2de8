#include "control_panel/panel_text.h"

#include <algorithm>

#include "text/json_text_writer.h"
#include "text/unicode_text.h"

namespace tavrion::control_panel {
namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr char kPathSeparator = '/';

}  // namespace

std::string normalized_blacklist_input(std::string_view typed) {
    // Lower-casing first drops any byte that is not UTF-8, so trimming works
    // on clean text; case mapping neither makes nor removes white space.
    const std::string lowered = text::to_lower(typed);
    return std::string(text::trim_white_space(lowered));
}

std::string blacklist_entry_for(std::string_view normalized) {
    const auto scheme_end = normalized.find(kSchemeSeparator);
    if (scheme_end == std::string_view::npos) {
        return std::string(normalized);
    }
    const std::string_view rest = normalized.substr(scheme_end + kSchemeSeparator.size());
    const auto host_end = std::min(rest.find(kPathSeparator), rest.find(kSchemeSeparator));
    return std::string(rest.substr(0, host_end));
}

std::string field_text(const storage::Json& value) {
    return value.is_string() ? value.get<std::string>() : compact_json_text(value);
}

std::string compact_json_text(const storage::Json& value) {
    return text::write_json_text(value, text::kSingleLineStyle);
}

}  // namespace tavrion::control_panel

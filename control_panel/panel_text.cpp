/*
 * Converts in both directions between what the user types and what the documents hold. Blacklist
 * input goes through normalized_blacklist_input first and blacklist_entry_for second. For list
 * fields, list_field_text and list_field_value are counterparts, and values that are not texts
 * fall back to compact JSON.
 */
#include "control_panel/panel_text.h"

#include <algorithm>

#include "text/json_text_writer.h"
#include "text/unicode_text.h"

namespace tavrion::control_panel {
namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr char kPathSeparator = '/';
constexpr std::string_view kListSeparators = ",; \t\r\n";
constexpr std::string_view kListJoint = ", ";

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

std::string list_field_text(const storage::Json& value) {
    // A single entry that is not a text sends the whole list to its JSON form. An empty list
    // passes the test and gives an empty text.
    if (!value.is_array() || !std::ranges::all_of(value, &storage::Json::is_string)) {
        return field_text(value);
    }
    std::string text;
    for (const storage::Json& entry : value) {
        if (!text.empty()) {
            text += kListJoint;
        }
        text += entry.get_ref<const std::string&>();
    }
    return text;
}

storage::Json list_field_value(std::string_view typed) {
    storage::Json entries = storage::Json::array();
    std::size_t start = 0;
    while (start < typed.size()) {
        // Without a further separator the end is the text's size, and start then moves past it and
        // ends the loop. In "a.it; b.it" the piece between semicolon and space is empty and is
        // dropped.
        const std::size_t end = std::min(typed.find_first_of(kListSeparators, start), typed.size());
        const std::string_view entry = text::trim_white_space(typed.substr(start, end - start));
        if (!entry.empty()) {
            entries.push_back(std::string(entry));
        }
        start = end + 1;
    }
    return entries;
}

std::string compact_json_text(const storage::Json& value) {
    return text::write_json_text(value, text::kSingleLineStyle);
}

}  // namespace tavrion::control_panel

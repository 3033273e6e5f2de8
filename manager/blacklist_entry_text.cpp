#include "manager/blacklist_entry_text.h"

#include <array>

#include "text/icu_regex.h"
#include "text/json_text_writer.h"
#include "text/unicode_text.h"

namespace tavrion::manager {
namespace {

// Only these two schemes are cut down to their host; anything else typed
// with "://" is kept whole.
constexpr std::array<std::string_view, 2> kWebSchemes{"http://", "https://"};

constexpr std::string_view kPatternMarker = "[pattern] ";
constexpr std::string_view kOtherValueMarker = "[JSON] ";

bool has_web_scheme(std::string_view text) {
    for (const std::string_view scheme : kWebSchemes) {
        if (text.starts_with(scheme)) {
            return true;
        }
    }
    return false;
}

std::string host_part(const std::string& address) {
    const std::size_t host_start = address.find("//") + 2;
    const std::size_t host_end = address.find('/', host_start);
    return address.substr(
        host_start, host_end == std::string::npos ? std::string::npos : host_end - host_start);
}

}  // namespace

std::string site_to_add(std::string_view typed) {
    // Lower-casing first drops any invalid byte, so trimming sees clean text;
    // case mapping never turns white space into a letter or back.
    const std::string lowered = text::to_lower(typed);
    std::string site(text::trim_white_space(lowered));
    return has_web_scheme(site) ? host_part(site) : site;
}

std::string pattern_problem(std::string_view site) {
    return text::compile_regex(site).error;
}

std::string entry_caption(const storage::Json& entry) {
    if (entry.is_string()) {
        return entry.get<std::string>();
    }
    if (entry.is_object()) {
        if (const auto pattern = entry.find("pattern");
            pattern != entry.end() && pattern->is_string()) {
            return std::string(kPatternMarker) + pattern->get<std::string>();
        }
    }
    return std::string(kOtherValueMarker) + text::write_json_text(entry, text::kSingleLineStyle);
}

}  // namespace tavrion::manager

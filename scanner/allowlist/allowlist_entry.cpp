#include "scanner/allowlist/allowlist_entry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace tavrion::scanner {
namespace {

using storage::Json;

struct KindNames {
    AllowlistKind kind;
    std::string_view document_name;
    std::string_view user_name;  // as the windows and the report say it
};

constexpr std::array<KindNames, 5> kKinds{{
    {AllowlistKind::domain, "domain", "dominio"},
    {AllowlistKind::host, "host", "host"},
    {AllowlistKind::url, "url", "URL"},
    {AllowlistKind::pattern, "pattern", "pattern"},
    {AllowlistKind::network, "network", "rete"},
}};

constexpr const char* kMatchMember = "match";
constexpr const char* kKindMember = "kind";
constexpr const char* kFindingsMember = "findings";
constexpr const char* kExpiresMember = "expires";
constexpr const char* kNoteMember = "note";
constexpr const char* kAddedMember = "added";

const KindNames& names_of(AllowlistKind kind) {
    return *std::ranges::find(kKinds, kind, &KindNames::kind);
}

// Reads `digits` decimal digits at `at`, moving past them.
std::optional<int> number_at(std::string_view text, std::size_t& at, std::size_t digits) {
    if (at + digits > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + digits, value);
    if (error != std::errc{} || end != begin + digits) {
        return std::nullopt;
    }
    at += digits;
    return value;
}

bool separator_at(std::string_view text, std::size_t& at, char separator) {
    if (at < text.size() && text[at] == separator) {
        ++at;
        return true;
    }
    return false;
}

// The offset after the time: "Z", "+HH:MM" or "-HH:MM".
std::optional<std::chrono::minutes> offset_at(std::string_view text, std::size_t& at) {
    if (separator_at(text, at, 'Z') || separator_at(text, at, 'z')) {
        return std::chrono::minutes{0};
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
        return std::nullopt;
    }
    const int sign = text[at++] == '-' ? -1 : 1;
    const auto hours = number_at(text, at, 2);
    if (!hours || !separator_at(text, at, ':')) {
        return std::nullopt;
    }
    const auto minutes = number_at(text, at, 2);
    if (!minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return std::chrono::minutes{sign * (*hours * 60 + *minutes)};
}

std::optional<std::vector<std::string>> finding_names_of(const Json& findings) {
    if (!findings.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const Json& name : findings) {
        if (!name.is_string()) {
            return std::nullopt;
        }
        names.push_back(name.get<std::string>());
    }
    return names;
}

const Json* member(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A date member: absent is fine, anything else must read.
bool read_time(const Json& object, const char* name, std::optional<UtcTime>& time) {
    const Json* value = member(object, name);
    if (value == nullptr) {
        return true;
    }
    if (!value->is_string()) {
        return false;
    }
    time = parse_utc_time(value->get_ref<const std::string&>());
    return time.has_value();
}

AllowlistEntryRead not_an_entry(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

}  // namespace

std::string_view kind_name(AllowlistKind kind) {
    return names_of(kind).document_name;
}

std::optional<AllowlistKind> kind_named(std::string_view name) {
    const auto found = std::ranges::find(kKinds, name, &KindNames::document_name);
    if (found == kKinds.end()) {
        return std::nullopt;
    }
    return found->kind;
}

bool AllowlistEntry::allows(std::string_view finding_name) const {
    return whole_site() || std::ranges::find(findings, finding_name) != findings.end();
}

std::optional<UtcTime> parse_utc_time(std::string_view text) {
    std::size_t at = 0;
    const auto year = number_at(text, at, 4);
    if (!year || !separator_at(text, at, '-')) {
        return std::nullopt;
    }
    const auto month = number_at(text, at, 2);
    if (!month || !separator_at(text, at, '-')) {
        return std::nullopt;
    }
    const auto day = number_at(text, at, 2);
    if (!day || !(separator_at(text, at, 'T') || separator_at(text, at, 't'))) {
        return std::nullopt;
    }
    const auto hour = number_at(text, at, 2);
    if (!hour || !separator_at(text, at, ':')) {
        return std::nullopt;
    }
    const auto minute = number_at(text, at, 2);
    if (!minute || !separator_at(text, at, ':')) {
        return std::nullopt;
    }
    const auto second = number_at(text, at, 2);
    if (!second) {
        return std::nullopt;
    }
    if (separator_at(text, at, '.')) {
        const std::size_t digits_from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        if (at == digits_from) {
            return std::nullopt;
        }
    }
    const auto offset = offset_at(text, at);
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!offset || at != text.size() || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const std::chrono::sys_days midnight{date};
    return UtcTime{midnight} + std::chrono::hours{*hour} + std::chrono::minutes{*minute} +
           std::chrono::seconds{*second} - *offset;
}

std::string utc_time_text(UtcTime time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                  static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return text;
}

AllowlistEntryRead read_allowlist_entry(const Json& value) {
    if (!value.is_object()) {
        return not_an_entry("non è un oggetto JSON");
    }
    const Json* match = member(value, kMatchMember);
    if (match == nullptr || !match->is_string() || match->get_ref<const std::string&>().empty()) {
        return not_an_entry("manca il testo \"match\"");
    }
    const Json* kind_value = member(value, kKindMember);
    const std::optional<AllowlistKind> kind =
        kind_value != nullptr && kind_value->is_string()
            ? kind_named(kind_value->get_ref<const std::string&>())
            : std::nullopt;
    if (!kind) {
        return not_an_entry("tipo (\"kind\") sconosciuto");
    }
    AllowlistEntry entry{.match = match->get<std::string>(), .kind = *kind};
    if (const Json* findings = member(value, kFindingsMember); findings != nullptr) {
        std::optional<std::vector<std::string>> names = finding_names_of(*findings);
        if (!names) {
            return not_an_entry("\"findings\" non è un elenco di nomi");
        }
        entry.findings = std::move(*names);
    }
    if (!read_time(value, kExpiresMember, entry.expires) ||
        !read_time(value, kAddedMember, entry.added)) {
        return not_an_entry("data non in formato ISO 8601 UTC");
    }
    if (const Json* note = member(value, kNoteMember); note != nullptr && note->is_string()) {
        entry.note = note->get<std::string>();
    }
    return {std::move(entry), {}};
}

Json allowlist_entry_json(const AllowlistEntry& entry) {
    Json value = Json::object();
    value[kMatchMember] = entry.match;
    value[kKindMember] = kind_name(entry.kind);
    if (!entry.findings.empty()) {
        value[kFindingsMember] = entry.findings;
    }
    if (entry.expires) {
        value[kExpiresMember] = utc_time_text(*entry.expires);
    }
    if (!entry.note.empty()) {
        value[kNoteMember] = entry.note;
    }
    if (entry.added) {
        value[kAddedMember] = utc_time_text(*entry.added);
    }
    return value;
}

std::string entry_description(const AllowlistEntry& entry) {
    return std::string(names_of(entry.kind).user_name) + " " + entry.match;
}

}  // namespace tavrion::scanner

/*
 * Translates allowlist entries between their JSON form and AllowlistEntry. One table ties each
 * kind to its name in the document and its name for the user, and the lookups in both directions
 * search it. Reading checks the members in turn and stops at the first problem, returning its text
 * instead of an entry; writing leaves out optional members that are empty, which the reader
 * accepts as absent.
 */
#include "scanner/allowlist/allowlist_entry.h"

#include <algorithm>
#include <array>
#include <utility>

#include "storage/json_members.h"
#include "text/utc_time.h"

namespace tavrion::scanner {
namespace {

using storage::Json;
using storage::member;

struct KindNames {
    AllowlistKind kind;
    std::string_view document_name;
    std::string_view user_name;  // as the windows and the report say it
};

// A new kind needs a row here and a larger array size. The second column is stored in documents,
// so changing it makes existing entries unreadable; the third is only displayed.
constexpr std::array<KindNames, 5> kKinds{{
    {AllowlistKind::domain, "domain", "dominio"},
    {AllowlistKind::host, "host", "host"},
    {AllowlistKind::url, "url", "URL"},
    {AllowlistKind::pattern, "pattern", "pattern"},
    {AllowlistKind::network, "network", "rete"},
}};

// These names are the document's format: the reader and the writer share them, and renaming one
// cuts off the entries already stored.
constexpr const char* kMatchMember = "match";
constexpr const char* kKindMember = "kind";
constexpr const char* kFindingsMember = "findings";
constexpr const char* kExpiresMember = "expires";
constexpr const char* kNoteMember = "note";
constexpr const char* kAddedMember = "added";

// Dereferences the search result directly, so it relies on every AllowlistKind having a row in
// kKinds.
const KindNames& names_of(AllowlistKind kind) {
    return *std::ranges::find(kKinds, kind, &KindNames::kind);
}

// One element that is not a string rejects the whole list. Skipping it could turn [5] into an
// empty list, and an empty list allows the whole site.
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

// A date member: absent is fine, anything else must read.
bool read_time(const Json& object, const char* name, std::optional<UtcTime>& time) {
    const Json* value = member(object, name);
    if (value == nullptr) {
        return true;
    }
    if (!value->is_string()) {
        return false;
    }
    // A text that does not parse leaves `time` empty and returns false, so the caller can tell a
    // bad date from an absent one.
    time = text::parse_utc_timestamp(value->get_ref<const std::string&>());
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
    // Compares the document name exactly, letter case included: "domain" is found, "dominio" and
    // "Domain" are not.
    const auto found = std::ranges::find(kKinds, name, &KindNames::document_name);
    if (found == kKinds.end()) {
        return std::nullopt;
    }
    return found->kind;
}

bool AllowlistEntry::allows(std::string_view finding_name) const {
    return whole_site() || std::ranges::find(findings, finding_name) != findings.end();
}

AllowlistEntryRead read_allowlist_entry(const Json& value) {
    if (!value.is_object()) {
        return not_an_entry("non è un oggetto JSON");
    }
    const Json* match = member(value, kMatchMember);
    // The tests run in this order because get_ref throws when the value is not a string.
    if (match == nullptr || !match->is_string() || match->get_ref<const std::string&>().empty()) {
        return not_an_entry("manca il testo \"match\"");
    }
    const Json* kind_value = member(value, kKindMember);
    // A missing kind, one that is not a string and an unknown name all end up empty and share one
    // message.
    const std::optional<AllowlistKind> kind =
        kind_value != nullptr && kind_value->is_string()
            ? kind_named(kind_value->get_ref<const std::string&>())
            : std::nullopt;
    if (!kind) {
        return not_an_entry("tipo (\"kind\") sconosciuto");
    }
    AllowlistEntry entry{.match = match->get<std::string>(), .kind = *kind};
    // Without the member the list stays empty, so the entry covers every Finding of the site.
    if (const Json* findings = member(value, kFindingsMember); findings != nullptr) {
        std::optional<std::vector<std::string>> names = finding_names_of(*findings);
        if (!names) {
            return not_an_entry("\"findings\" non è un elenco di nomi");
        }
        entry.findings = std::move(*names);
    }
    // An unreadable expiry rejects the entry; ignoring it would turn a limited allowance into a
    // permanent one.
    if (!read_time(value, kExpiresMember, entry.expires) ||
        !read_time(value, kAddedMember, entry.added)) {
        return not_an_entry("data non in formato ISO 8601 UTC");
    }
    // The one lenient member: a note that is not a string is ignored and the entry still counts.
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
        value[kExpiresMember] = text::utc_timestamp(*entry.expires);
    }
    if (!entry.note.empty()) {
        value[kNoteMember] = entry.note;
    }
    if (entry.added) {
        value[kAddedMember] = text::utc_timestamp(*entry.added);
    }
    return value;
}

std::string entry_description(const AllowlistEntry& entry) {
    return std::string(names_of(entry.kind).user_name) + " " + entry.match;
}

}  // namespace tavrion::scanner

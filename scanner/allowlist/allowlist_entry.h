#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/json_document.h"

// One entry of the allowlist document: a site (or part of one) that an
// administrator trusts, for every Finding or only for some, until a date or
// for ever.
namespace tavrion::scanner {

enum class AllowlistKind {
    domain,   // a registrable domain and every name under it
    host,     // one host name or address, any port
    url,      // one URL, in the scanner's normal form
    pattern,  // a regular expression searched in the domain, as the blacklist's
    network,  // an IPv4 or IPv6 range that the host's address lies in
};

// "domain", "host"... as the document writes them.
std::string_view kind_name(AllowlistKind kind);
std::optional<AllowlistKind> kind_named(std::string_view name);

using UtcTime = std::chrono::sys_seconds;

struct AllowlistEntry {
    std::string match;
    AllowlistKind kind = AllowlistKind::host;
    std::vector<std::string> findings{};  // empty: the whole site
    std::optional<UtcTime> expires{};
    std::string note{};
    std::optional<UtcTime> added{};

    bool whole_site() const { return findings.empty(); }
    bool expired_at(UtcTime now) const { return expires && *expires <= now; }
    bool allows(std::string_view finding_name) const;

    friend bool operator==(const AllowlistEntry&, const AllowlistEntry&) = default;
};

struct AllowlistEntryRead {
    std::optional<AllowlistEntry> entry;
    std::string problem;  // why the document's value is no entry, for the log
};

// An entry as the document holds it. Not an entry: a value that is not an
// object, a missing or empty "match", an unknown "kind", "findings" that is
// not a list of texts, a date that does not read. A missing "findings",
// "expires", "note" or "added" is fine.
AllowlistEntryRead read_allowlist_entry(const storage::Json& value);

// The entry in the document's form; members it does not have are left out.
storage::Json allowlist_entry_json(const AllowlistEntry& entry);

// "dominio example.com", "rete 10.0.0.0/8": the entry for the user.
std::string entry_description(const AllowlistEntry& entry);

}  // namespace tavrion::scanner

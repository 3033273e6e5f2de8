#pragma once

#include <string_view>

#include "scanner/feeds/compact_string_set.h"

// The piracy listing of a domain: some non-empty entry equals the domain, or
// occurs anywhere in it with a "." put before it. An entry may end inside a
// label: "exam" lists "www.example.com".
namespace tavrion::scanner {

// The rule for one entry: the reference form that the tests and the
// benchmark compare the look-up below with.
bool piracy_entry_matches(std::string_view entry, std::string_view domain);

// The rule over every entry of `entries`, without a pass over them: the whole
// domain is looked up, then, after each "." of the domain, every text that
// starts there, up to the longest entry, with a hash extended one character
// at a time. The work depends on the domain, not on the number of entries.
bool is_piracy_listed_in(const CompactStringSet& entries, std::string_view domain);

}  // namespace tavrion::scanner

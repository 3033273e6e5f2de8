#pragma once

#include <string>
#include <string_view>

#include "storage/json_document.h"

// The texts of blacklist entries in the blacklist manager: what a typed text
// becomes when it is added, and how a stored entry reads in the list.
namespace tavrion::manager {

// The entry to add for the text the user typed: white space trimmed at both
// ends, lower-cased (full Unicode mapping) and, after "http://" or
// "https://", cut down to what stands between "//" and the next "/". User
// information, a port, a query or a fragment before that "/" stay; any other
// scheme keeps the whole text. The empty text means there is nothing to add.
std::string site_to_add(std::string_view typed);

// Why the scanner, which reads every entry as a regular expression, could
// not use `site`: the compiler's words; empty when it compiles.
std::string pattern_problem(std::string_view site);

// The row text of an entry: a text as stored; an object with a text
// "pattern" as that pattern after a marker; anything else as its compact JSON
// after another marker, so that it never passes for a typed domain.
std::string entry_caption(const storage::Json& entry);

}  // namespace tavrion::manager

#pragma once

#include <string>
#include <string_view>

#include "storage/json_document.h"

// How the control panel turns typed texts into blacklist entries and document
// values into the texts its fields and list show. Free of widgets.
namespace tavrion::control_panel {

// The typed text with white space trimmed at both ends and every letter
// lower-cased (full Unicode mapping). The empty result means the field was
// blank, which starts the blacklist manager instead of adding anything.
std::string normalized_blacklist_input(std::string_view typed);

// The entry a normalized text gives: a text holding "://" is cut to what
// follows the first "://", up to the next "/" or "://" (so a web address
// keeps its host with any user part or port); any other text stays whole.
// The empty result means there is nothing to add.
std::string blacklist_entry_for(std::string_view normalized);

// A document value as a field shows it: a text unchanged, any other value
// (integer, fraction, true, false, null, array, object) as its compact JSON
// text. Apply writes the shown text back by the panel's value typing.
std::string field_text(const storage::Json& value);

// A list field's text: the texts of a list joined by ", "; any other value
// as field_text shows it.
std::string list_field_text(const storage::Json& value);

// What a list field's typed text stores: the entries separated by commas,
// semicolons or white space, each trimmed, the empty ones dropped, as a list
// of texts.
storage::Json list_field_value(std::string_view typed);

// Compact JSON text by the documents' writing rules, on one line.
std::string compact_json_text(const storage::Json& value);

}  // namespace tavrion::control_panel

/*
 * Turns one value of the allowlist document into the texts of a list row, including values that
 * scans ignore. It applies the same two checks as AllowlistMatcher, read_allowlist_entry and then
 * compared_match, so a row is marked unusable exactly when the matcher would skip the value. The
 * reason then takes the place of the note.
 */
#include "scanner/allowlist/allowlist_row.h"

#include "scanner/allowlist/allowlist_match.h"
#include "text/utc_time.h"

namespace tavrion::scanner {
namespace {

constexpr const char* kWholeSite = "tutte (intero sito)";
constexpr const char* kForEver = "sempre";
constexpr const char* kExpiredOn = "⌛ scaduta il ";
constexpr const char* kUnusable = "⚠ voce ignorata";

// The kind as the dialog names it: the first word of the description.
std::string kind_caption(const AllowlistEntry& entry) {
    const std::string description = entry_description(entry);
    return description.substr(0, description.find(' '));
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The day alone: an entry is added for whole days.
std::string date_of(UtcTime time) {
    // Keeps ten characters, the length of a date such as 2030-01-31.
    return text::utc_timestamp(time).substr(0, 10);
}

}  // namespace

AllowlistRow allowlist_row(const storage::Json& value, UtcTime now) {
    const AllowlistEntryRead read = read_allowlist_entry(value);
    if (!read.entry) {
        // Nothing could be read into fields, so the whole value is shown as JSON for the user to
        // recognise it.
        return {.match = value.dump(-1, ' ', false, storage::Json::error_handler_t::replace),
                .kind = kUnusable,
                .findings = {},
                .expiry = {},
                .note = read.problem,
                .usable = false,
                .expired = false};
    }
    const AllowlistEntry& entry = *read.entry;
    const MatchForm form = compared_match(entry.kind, entry.match);
    // Here the entry reads, but its match may still not suit its kind. The row then keeps the
    // match, findings and expiry, while the problem hides the entry's own note. Usable and expired
    // are independent: a row can be both.
    AllowlistRow row{.match = entry.match,
                     .kind = form.text ? kind_caption(entry) : kUnusable,
                     .findings = entry.whole_site() ? kWholeSite : joined(entry.findings),
                     .expiry = kForEver,
                     .note = form.text ? entry.note : form.problem,
                     .usable = form.text.has_value(),
                     .expired = entry.expired_at(now)};
    if (entry.expires) {
        row.expiry = row.expired ? kExpiredOn + date_of(*entry.expires) : date_of(*entry.expires);
    }
    return row;
}

}  // namespace tavrion::scanner

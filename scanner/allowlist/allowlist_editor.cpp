/*
 * Turns a user's request into an allowlist entry and applies changes to the stored document
 * through a ListWriter, the editor's only state. new_allowlist_entry checks and normalises a
 * request without touching the document; add then compares the entry with those already stored and
 * appends it. A refused request or duplicate comes back as a text for the user rather than as an
 * exception.
 */
#include "scanner/allowlist/allowlist_editor.h"

#include <algorithm>
#include <utility>

#include "scanner/allowlist/allowlist_match.h"
#include "scanner/finding_names.h"
#include "storage/list_document.h"

namespace tavrion::scanner {
namespace {

constexpr const char* kDuplicate = "La voce è già presente nell'allowlist: ";

// Sorting comes first because std::unique drops only neighbouring repeats. {"b", "a", "b"} becomes
// {"a", "b"}, so order and repeats make no difference when lists are compared.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Same kind, same site, same Findings: the document needs it once.
bool same_allowance(const AllowlistEntry& a, const AllowlistEntry& b) {
    if (a.kind != b.kind || sorted(a.findings) != sorted(b.findings)) {
        return false;
    }
    const MatchForm first = compared_match(a.kind, a.match);
    const MatchForm second = compared_match(b.kind, b.match);
    // Without the test of first.text, two matches that have no comparable form would count as
    // equal, since two empty optionals compare equal.
    return first.text && first.text == second.text;
}

}  // namespace

UtcTime utc_now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

NewAllowlistEntry new_allowlist_entry(const AllowlistRequest& request, UtcTime now) {
    MatchForm form = match_to_add(request.kind, request.match);
    if (!form.text) {
        return {std::nullopt, "'" + request.match + "' " + form.problem + "."};
    }
    AllowlistEntry entry{.match = std::move(*form.text),
                         .kind = request.kind,
                         .findings = sorted(request.findings),
                         .expires = std::nullopt,
                         .note = request.note,
                         .added = now};
    // Without a duration `expires` stays empty, which means the entry never ends.
    if (request.duration) {
        entry.expires = now + *request.duration;
    }
    return {std::move(entry), {}};
}

std::vector<std::string> allowable_finding_names() {
    std::vector<std::string> names;
    names.reserve(kAllowableFindings.size());
    for (const std::string_view name : kAllowableFindings) {
        names.emplace_back(name);
    }
    return names;
}

AllowlistEditor::AllowlistEditor(std::filesystem::path file, storage::Json entries)
    : writer_(std::move(file), storage::kAllowlistDocument, std::move(entries)) {}

AllowlistEditor::AllowlistEditor(const std::filesystem::path& file)
    : AllowlistEditor(file, storage::read_list_document(file, storage::kAllowlistDocument)
                                .value_or(storage::Json::array())) {}

AllowlistEditor::Addition AllowlistEditor::add(const AllowlistEntry& entry, UtcTime now) {
    // Must precede the loop, so that the duplicate check sees entries added by other programs.
    writer_.refresh();
    for (const storage::Json& value : writer_.entries()) {
        const AllowlistEntryRead present = read_allowlist_entry(value);
        // Unreadable and expired entries are passed over, so an expired allowance can be added
        // again.
        if (present.entry && !present.entry->expired_at(now) &&
            same_allowance(*present.entry, entry)) {
            return {kDuplicate + entry_description(*present.entry) + ".", {}};
        }
    }
    return {{}, writer_.append(allowlist_entry_json(entry))};
}

storage::DocumentUpdate AllowlistEditor::remove_at(std::size_t index) {
    // The index only picks the value to look for, as positions in the document may have shifted
    // since the caller read them. at() throws on an index past the end.
    return writer_.remove_first_equal(writer_.entries().at(index));
}

storage::DocumentUpdate AllowlistEditor::rewrite() {
    return writer_.rewrite();
}

}  // namespace tavrion::scanner

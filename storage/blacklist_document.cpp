#include "storage/blacklist_document.h"

#include <algorithm>

namespace tavrion::storage {

Json load_blacklist(const std::filesystem::path& path) {
    Json document = load_json(path, Json::array());
    return document.is_array() ? std::move(document) : Json::array();
}

BlacklistWrite append_blacklist_entry(const std::filesystem::path& path, const Json& entry) {
    Json entries = load_blacklist(path);
    entries.push_back(entry);
    WriteOutcome outcome = write_document(path, entries);
    return {std::move(entries), std::move(outcome)};
}

BlacklistWrite remove_blacklist_entry(const std::filesystem::path& path, const Json& entry) {
    Json entries = load_blacklist(path);
    const auto first_equal = std::find(entries.begin(), entries.end(), entry);
    if (first_equal != entries.end()) {
        entries.erase(first_equal);
    }
    WriteOutcome outcome = write_document(path, entries);
    return {std::move(entries), std::move(outcome)};
}

}  // namespace tavrion::storage

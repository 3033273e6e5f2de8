#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "storage/document_update.h"
#include "storage/json_document.h"

// The control panel's settings document: a JSON file held in memory, seen
// and edited through one-level flat keys ("PARENT.CHILD"), saved whole.

namespace tavrion::control_panel {

using Json = storage::Json;

// The one-level flattened view of a settings document: flat key to value, in
// document order. A member of a top-level object has the key "PARENT.CHILD".
using FlatConfig = Json::object_t;

// The control panel's document object: one JSON document file held in
// memory, edited through flat keys and written back whole.
//
// A file that exists but cannot be read (no rights, a folder of that name, too
// large) is treated like an unparsable one: the default stays in memory and
// the file is left alone until the next save, which keeps it beside the new
// document (storage/document_update.h).
class EnterpriseJSONParser {
  public:
    // `default_data` is the document until `load` finds a readable one; an
    // empty object when none is given. `kind` gives the size bound of the
    // file and the type a save expects to replace.
    explicit EnterpriseJSONParser(std::filesystem::path file_path,
                                  std::optional<Json> default_data = std::nullopt,
                                  storage::DocumentKind kind = storage::kSettingsDocument);

    // Reads the file into the content; a missing file is created from the
    // default document.
    void load();

    // The flattened view of the content, rebuilt on every call. A member
    // holding an empty object gives no key; a nested object below the first
    // level is a value. When two entries get the same key, the later value
    // counts, in the first one's place.
    const FlatConfig& get_flat_config();

    // Stores `val` under a flat key (split at the first full stop). A text of
    // ASCII digits only becomes that integer, unless it is too large for a
    // signed 64-bit integer, which stays a text. A member that exists keeps
    // its place; a parent that is not an object is replaced by one.
    void update_flat_value(std::string_view key, const Json& val);

    // Writes the content, or `data` without changing the content, under the
    // document's lock. A failed write leaves the file as it was; the outcome
    // says why, and names the kept copy of a file that could not be read.
    storage::DocumentUpdate save() const;
    storage::DocumentUpdate save(const Json& data) const;

    const std::filesystem::path& file_path() const { return file_path_; }
    const Json& content() const { return content_; }
    Json& content() { return content_; }

  private:
    std::filesystem::path file_path_;
    storage::DocumentKind kind_;
    Json content_;
    FlatConfig flat_cache_;
};

}  // namespace tavrion::control_panel

#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "control_panel/enterprise_json_parser.h"
#include "storage/credential_store.h"

// The panel's API key fields: their texts live in the credential store only,
// never in the settings document. Free of widgets.
namespace tavrion::control_panel {

// The keys edited by masked fields, in the order of the form.
inline constexpr std::array<std::string_view, 4> kApiKeyNames{
    storage::kGoogleAiKey, storage::kGoogleSafeBrowseKey, storage::kVirusTotalKey,
    storage::kUrlhausAuthKey};

bool is_api_key(std::string_view key);

// The three calls the panel makes on the credential store; tests stand in for
// the store through them.
struct KeyStoreAccess {
    std::function<storage::CredentialRead(std::string_view key)> read;
    std::function<storage::CredentialChange(std::string_view key, std::string_view value)> write;
    std::function<storage::CredentialChange(std::string_view key)> remove;
};

KeyStoreAccess access_to(const storage::CredentialStore& store);

struct KeyFieldStart {
    std::string text;
    bool store_answered = false;  // the store could be asked; false means unknown
};

// The text a key field starts with: the store's entry when there is one,
// otherwise the document's member (an older version kept keys there) as a
// field shows it, otherwise the empty text.
KeyFieldStart key_field_start(const KeyStoreAccess& store, std::string_view key,
                              const FlatConfig& settings_view);

struct KeyField {
    std::string_view key;
    std::string text;             // exactly as typed; nothing is trimmed
    bool store_answered = false;  // as found when the field was filled
};

struct KeyApplyOutcome {
    bool all_saved = true;
    std::string reason;  // the store's first reason when not all were saved
};

// Writes each non-empty text into the store and deletes the entry of each
// empty one, and takes the key's member out of `settings`. Two cases keep
// what is there instead, so that no key is lost when the store cannot be
// reached:
// - a text the store did not take leaves the document's member as it was (it
//   may be the only copy) and is never written into the document;
// - an empty field whose entry could not be read at start deletes nothing,
//   since the user never saw what the store holds.
// Both count as not saved. Reasons never hold a key's text.
KeyApplyOutcome apply_api_keys(std::span<const KeyField> fields, const KeyStoreAccess& store,
                               Json& settings);

}  // namespace tavrion::control_panel

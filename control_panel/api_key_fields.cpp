#include "control_panel/api_key_fields.h"

#include <algorithm>

#include "control_panel/panel_text.h"

namespace tavrion::control_panel {
namespace {

constexpr const char* kUnknownAtStartReason =
    "l'archivio non era raggiungibile all'avvio del pannello";

void erase_member(Json& settings, std::string_view key) {
    if (settings.is_object()) {
        settings.erase(std::string(key));
    }
}

}  // namespace

bool is_api_key(std::string_view key) {
    return std::find(kApiKeyNames.begin(), kApiKeyNames.end(), key) != kApiKeyNames.end();
}

KeyStoreAccess access_to(const storage::CredentialStore& store) {
    return {
        [&store](std::string_view key) { return store.read(key); },
        [&store](std::string_view key, std::string_view value) { return store.write(key, value); },
        [&store](std::string_view key) { return store.remove(key); },
    };
}

KeyFieldStart key_field_start(const KeyStoreAccess& store, std::string_view key,
                              const FlatConfig& settings_view) {
    storage::CredentialRead entry = store.read(key);
    if (entry.status == storage::CredentialStatus::found) {
        return {std::move(entry.value), true};
    }
    const bool answered = entry.status == storage::CredentialStatus::not_found;
    const auto member = settings_view.find(std::string(key));
    return {member == settings_view.end() ? std::string() : field_text(member->second), answered};
}

KeyApplyOutcome apply_api_keys(std::span<const KeyField> fields, const KeyStoreAccess& store,
                               Json& settings) {
    KeyApplyOutcome outcome;
    const auto not_saved = [&outcome](std::string reason) {
        if (outcome.all_saved) {
            outcome = {false, std::move(reason)};
        }
    };
    for (const KeyField& field : fields) {
        if (field.text.empty()) {
            erase_member(settings, field.key);
            if (!field.store_answered) {
                not_saved(kUnknownAtStartReason);
                continue;
            }
            if (const auto change = store.remove(field.key); !change.done) {
                not_saved(change.reason);
            }
            continue;
        }
        if (const auto change = store.write(field.key, field.text); !change.done) {
            not_saved(change.reason);
            continue;
        }
        erase_member(settings, field.key);
    }
    return outcome;
}

}  // namespace tavrion::control_panel

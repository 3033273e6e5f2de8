/*
 * Stands in for the credential store in tests by serving reads, writes and deletions from a map.
 * The test sets entries and reachable, passes access() to the code under test, then inspects
 * entries and changes.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "control_panel/api_key_fields.h"

namespace tavrion::control_panel::testing {

// An in-memory credential store that can be made unreachable.
class FakeKeyStore {
  public:
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> entries;
    bool reachable = true;
    // Counted before the reachable test, so refused attempts count too and zero proves that
    // nothing was asked. Reads are not counted.
    int changes = 0;  // writes and deletions asked for

    KeyStoreAccess access() {
        using storage::CredentialChange;
        using storage::CredentialRead;
        using storage::CredentialStatus;
        // The functions capture this: the fake must outlive them and stay in place, and a later
        // change of reachable takes effect at once.
        return {
            [this](std::string_view key) {
                if (!reachable) {
                    return CredentialRead{CredentialStatus::unreachable, {}, "no session bus"};
                }
                const auto entry = entries.find(key);
                return entry == entries.end()
                           ? CredentialRead{CredentialStatus::not_found, {}, {}}
                           : CredentialRead{CredentialStatus::found, entry->second, {}};
            },
            [this](std::string_view key, std::string_view value) {
                ++changes;
                if (!reachable) {
                    return CredentialChange{false, "no session bus"};
                }
                entries.insert_or_assign(std::string(key), std::string(value));
                return CredentialChange{true, {}};
            },
            [this](std::string_view key) {
                ++changes;
                if (!reachable) {
                    return CredentialChange{false, "no session bus"};
                }
                // Deleting a missing entry still reports success.
                if (const auto entry = entries.find(key); entry != entries.end()) {
                    entries.erase(entry);
                }
                return CredentialChange{true, {}};
            },
        };
    }
};

}  // namespace tavrion::control_panel::testing

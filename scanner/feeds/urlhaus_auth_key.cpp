/*
 * Reads the URLhaus key from the credential store and reduces the outcome to a plain string.
 */
#include "scanner/feeds/urlhaus_auth_key.h"

#include <utility>

#include "storage/credential_store.h"

namespace tavrion::scanner {

std::string stored_urlhaus_auth_key() {
    const storage::CredentialStore credentials;
    storage::CredentialRead entry = credentials.read(storage::kUrlhausAuthKey);
    // Every status but `found` becomes an empty string, so callers cannot tell a failed read from
    // a missing key.
    return entry.status == storage::CredentialStatus::found ? std::move(entry.value)
                                                            : std::string();
}

}  // namespace tavrion::scanner

/*
 * Reads one entry from the credential store and folds each status other than found into an empty
 * string; a found value is moved out of the local result.
 */
#include "scanner/stored_api_key.h"

#include <utility>

namespace tavrion::scanner {

std::string stored_api_key(const storage::CredentialStore& credentials, std::string_view key_name) {
    storage::CredentialRead entry = credentials.read(key_name);
    return entry.status == storage::CredentialStatus::found ? std::move(entry.value)
                                                            : std::string();
}

}  // namespace tavrion::scanner

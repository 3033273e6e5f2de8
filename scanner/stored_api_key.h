#pragma once

#include <string>
#include <string_view>

#include "storage/credential_store.h"

namespace tavrion::scanner {

// The credential store's non-empty entry for `key_name`; empty when there is
// none or the store cannot be asked.
std::string stored_api_key(const storage::CredentialStore& credentials, std::string_view key_name);

}  // namespace tavrion::scanner

#pragma once

#include "scanner/finding.h"
#include "storage/credential_store.h"
#include "storage/json_document.h"

// What a scan takes from the settings document.
namespace tavrion::scanner {

// The three weights under AI_SCORE_PENALTIES. A member that is missing or not
// a JSON number keeps its built-in weight; a number is used unchanged.
struct PenaltySettings {
    Points no_https = 40;
    Points shortener = 15;
    Points long_url = 10;  // the least points of an over-long URL
};

PenaltySettings read_penalty_settings(const storage::Json& settings);

// Whether the document holds a Safe Browsing key: a non-empty string or a
// number other than 0.
bool safe_browsing_key_in_settings(const storage::Json& settings);

// Whether the credential store holds a non-empty Safe Browsing key. An
// unreachable store counts as holding none.
bool safe_browsing_key_stored(const storage::CredentialStore& credentials);

}  // namespace tavrion::scanner

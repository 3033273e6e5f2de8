#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/finding.h"
#include "storage/json_document.h"

// What a scan takes from the settings document.
namespace tavrion::scanner {

// The weights under AI_SCORE_PENALTIES. A member that is missing or not a
// JSON number keeps its built-in weight; a number is used unchanged.
struct PenaltySettings {
    Points no_https = 40;
    Points shortener = 15;
    Points long_url = 10;         // the least points of an over-long URL
    Points malicious_db = 100;    // each reputation service that lists the URL
    Points deceptive_link = 50;   // an e-mail link whose text names another site
    Points lookalike = 40;        // each domain a look-alike name imitates
    Points credential_form = 50;  // a form that sends secrets away
    Points brand_mismatch = 50;   // a page that names a brand not its own
};

PenaltySettings read_penalty_settings(const storage::Json& settings);

// REQUEST_TIMEOUT: how long one request to a reputation service may take in
// all, in milliseconds. Absent, not a number, 0 or below: 5 seconds; a
// fraction counts as the next whole millisecond; capped at 10 minutes.
std::chrono::milliseconds read_request_timeout(const storage::Json& settings);

// CACHE_DURATION: how long a fetched answer stays fresh, in milliseconds: the
// malware-URL and phishing feeds' copies and the online services' answers.
// Absent, not a number, 0 or below: one hour; a fraction counts as the next
// whole millisecond; capped at 30 days.
std::chrono::milliseconds read_cache_duration(const storage::Json& settings);

// EXTERNAL_TORRENT_BLOCKLIST_TTL: how long a piracy blocklist's copy stays
// fresh, by the same rule; one day otherwise.
std::chrono::milliseconds read_torrent_blocklist_ttl(const storage::Json& settings);

// URLHAUS_API: the URLhaus look-up endpoint the user configured, when it is
// a non-empty text.
std::optional<std::string> read_urlhaus_endpoint(const storage::Json& settings);

// PROTECTED_DOMAINS: the organisation's own domains, which the look-alike
// check protects beside the shipped list. A list of texts; a single text is
// read as a list separated by commas, semicolons or white space. Anything
// else, and empty entries, give none.
std::vector<std::string> read_protected_domains(const storage::Json& settings);

// An API key held in the settings document by an older version: a
// non-empty string as it is, or a number other than 0 (a key of digits) as
// its digits; empty when there is none.
std::string api_key_in_settings(const storage::Json& settings, std::string_view key_name);

}  // namespace tavrion::scanner

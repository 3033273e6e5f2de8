#pragma once

#include <curl/curl.h>
#include <string>

// libcurl's words for an outcome, as the libcurl the tests run against writes
// them. The client's errors start with these words, and with ": " and
// libcurl's reason when it gave one; a test that builds its expected error on
// them pins the outcome and the client's own words, not one libcurl release's
// English.
namespace tavrion::net::testing {

inline std::string curl_words(CURLcode code) {
    return curl_easy_strerror(code);
}

}  // namespace tavrion::net::testing

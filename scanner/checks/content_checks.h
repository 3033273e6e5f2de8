#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.h"
#include "scanner/checks/impersonation_checks.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"

namespace tavrion::scanner {

// Section 6 of a scan: downloads the page once with a browser's user agent and
// looks for legal notices, scam and crypto phrases, hidden frames, obfuscated
// script, miners, blocked right-click and piracy vocabulary. Adds its points
// and Findings to `tally`; never lets a failure escape.
// With `origin`, an HTML page is also read for impersonation
// (check_impersonation), against the page's final address.
void run_content_checks(const std::string& url, const std::vector<std::string>& found_url_threats,
                        bool osint_piracy_listed, ScanTally& tally, const ScanSink& sink,
                        const net::HttpClient& http, PageOrigin origin = {});

// The media type of a response, lower-cased and without parameters;
// "text/plain" when the header is missing or not of the form type/subtype.
std::string media_type_of(const std::vector<net::Header>& headers);

// The checks on a page that was read with a success status: `body` as read,
// `content_type` as media_type_of gives it.
// `origin`, when given, names where the page came from for the
// impersonation checks, which then follow the others.
void check_page_content(std::string_view content_type, std::string_view body, ScanTally& tally,
                        const LogSink& log, const PageOrigin* origin = nullptr);

}  // namespace tavrion::scanner

#pragma once

#include <string>
#include <vector>

#include "net/http_client.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"

namespace tavrion::scanner {

// Section 6 of a scan: downloads the page once with a browser's user agent and
// looks for legal notices, scam and crypto phrases, hidden frames, obfuscated
// script, miners, blocked right-click and piracy vocabulary. Adds its points
// and Findings to `tally`; never lets a failure escape.
void run_content_checks(const std::string& url, const std::vector<std::string>& found_url_threats,
                        bool osint_piracy_listed, ScanTally& tally, const ScanSink& sink,
                        const net::HttpClient& http);

}  // namespace tavrion::scanner

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/finding.h"
#include "scanner/scan_settings.h"
#include "scanner/scan_sink.h"

// The checks of a scan that look only at the address text: the static URL
// analysis, the domain's entropy, TLD and brand imitation, and the file
// extension. Each adds its points and Findings to the tally and logs its lines.
namespace tavrion::scanner {

// The URL that answered the probe, with its domain (the network location as
// written, port and user part included, converted to ASCII by IDNA when it
// can be) and its path.
struct ScannedAddress {
    std::string url;
    std::string domain;
    std::string path;
};

ScannedAddress scanned_address(std::string url);

// The address that the page download, the HEAD request and the redirect
// trace request: the URL itself when it begins with "http", else "http://"
// followed by the URL.
std::string http_request_url(const std::string& url);

// HTTPS, shortener, length, suspicious path sequences and URL-threat
// keywords. Returns the URL-threat keywords found, in list order.
std::vector<std::string> check_static_url(const ScannedAddress& address,
                                          const PenaltySettings& penalties, ScanTally& tally,
                                          const LogSink& log);

// Entropy, risky top-level domain and brand imitation.
void check_domain_name(std::string_view domain, ScanTally& tally, const LogSink& log);

// Dangerous or archive extension of the path's last segment.
void check_file_extension(std::string_view path, ScanTally& tally, const LogSink& log);

}  // namespace tavrion::scanner

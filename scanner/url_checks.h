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

// The URL that answered the probe, with its domain, its host and its path.
// The domain is the network location as written, port and user part
// included, its host converted to ASCII by IDNA when it can be: the text that
// is shown and matched as text. The host is the name alone, for the checks
// that ask about the name itself.
struct ScannedAddress {
    std::string url;
    std::string domain;
    std::string host;
    std::string path;
};

ScannedAddress scanned_address(std::string url);

// The port of the TLS probes: the URL's own port when the URL is https and
// names one, else `default_port`.
unsigned short tls_port_of(std::string_view url, unsigned short default_port);

// The address that the page download, the HEAD request and the redirect
// trace request: the URL itself when its scheme is http or https (in any
// letter case), else "http://" followed by the URL.
std::string http_request_url(const std::string& url);

// HTTPS, shortener, length, suspicious path sequences and URL-threat
// keywords. Returns the URL-threat keywords found, in list order.
std::vector<std::string> check_static_url(const ScannedAddress& address,
                                          const PenaltySettings& penalties, ScanTally& tally,
                                          const LogSink& log);

// Entropy, risky top-level domain and brand imitation of the host name.
void check_domain_name(std::string_view host, ScanTally& tally, const LogSink& log);

// Dangerous or archive extension of the path's last segment.
void check_file_extension(std::string_view path, ScanTally& tally, const LogSink& log);

}  // namespace tavrion::scanner

#pragma once

#include <string>
#include <string_view>

// The address a scan is about, in the forms its checks and requests need.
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

}  // namespace tavrion::scanner

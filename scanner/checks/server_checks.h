#pragma once

#include <string>

#include "net/http_client.h"
#include "net/tls_probe.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"

// The network part of a scan's section 3: whether the domain offers a
// verified TLS handshake, and the security headers and server banner of a
// HEAD response.
namespace tavrion::scanner {

// Logs whether a verified handshake with the domain succeeded; adds nothing,
// and logs nothing when the options' stop signal ended the handshake.
void check_tls_socket(const std::string& domain, unsigned short port,
                      const net::TlsProbeOptions& options, const LogSink& log);

// Sends a HEAD request to the URL and, on a success status, checks for HSTS
// or CSP and for a vulnerable server banner.
void check_server_headers(const std::string& url, const net::HttpClient& http, ScanTally& tally,
                          const LogSink& log);

}  // namespace tavrion::scanner

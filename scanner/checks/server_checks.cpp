/*
 * Runs two network checks for a scan and reports them through the log sink; penalties go to the
 * caller's tally. The handshake check only logs, so a failed handshake costs no points. The header
 * check sends one HEAD request and can add two independent findings, 10 points for missing
 * policies and 15 for a listed banner, so at most 25 per call. Neither check needs the other to
 * have run.
 */
#include "scanner/checks/server_checks.h"

#include <array>
#include <chrono>
#include <string_view>

#include "scanner/finding_names.h"
#include "scanner/scanned_address.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kTlsTimeout{3'000};
constexpr milliseconds kHeadTimeout{4'000};

constexpr std::array<std::string_view, 4> kVulnerableBanners{"apache/2.2", "php/5.", "nginx/1.4",
                                                             "iis/6.0"};

constexpr Points kNoSecurityHeadersPoints = 10;
constexpr Points kVulnerableBannerPoints = 15;

}  // namespace

void check_tls_socket(const std::string& domain, unsigned short port,
                      const net::TlsProbeOptions& options, const LogSink& log) {
    const net::TlsProbeResult result = net::TlsProbe(options).inspect(domain, port, kTlsTimeout);
    if (result.stopped) {
        return;  // the scan ends without this section's verdict
    }
    if (result.certificate) {
        log("[OK] Socket TLS sicuro e certificato recuperato (Validazione CA base OK).");
    } else {
        log("[WARN] Impossibile confermare certificato SSL/TLS valido via Socket. (Non "
            "determinante se HTTP)");
    }
}

void check_server_headers(const std::string& url, const net::HttpClient& http, ScanTally& tally,
                          const LogSink& log) {
    const net::HttpRequest request{.url = http_request_url(url),
                                   .method = net::Method::head,
                                   .connect_timeout = kHeadTimeout,
                                   .wait_timeout = kHeadTimeout};
    const net::HttpResult result = http.perform(request);
    if (!result.succeeded()) {
        log("[WARN] Recupero HTTP Headers fallito (Timeout Firewall o Protezione DDoS in corso).");
        return;
    }

    auto headers = net::last_values_by_lower_name(result.response->headers);
    // The evidence shows the lower-cased form as well: "Apache/2.2.34" is reported as "Server:
    // apache/2.2.34".
    for (auto& [name, value] : headers) {
        value = text::to_lower(value);
    }
    // One of the two headers is enough to pass, whatever its value, because only presence is
    // tested. The finding can therefore name both as missing.
    if (!headers.contains("strict-transport-security") &&
        !headers.contains("content-security-policy")) {
        tally.add(kNoSecurityHeadersPoints, {std::string(kFindingNoSecurityHeaders),
                                             impact_of(kNoSecurityHeadersPoints),
                                             {"Header mancante: strict-transport-security",
                                              "Header mancante: content-security-policy"}});
        log("[WARN] Sicurezza server debole. Nessuna policy HSTS o CSP presente. Configurazione "
            "instabile/dilettantesca." +
            penalty_note(kNoSecurityHeadersPoints));
    }
    const auto server = headers.find("server");
    // A response without a Server header gives an empty banner, which matches no entry.
    const std::string banner = server == headers.end() ? std::string() : server->second;
    for (const std::string_view vulnerable : kVulnerableBanners) {
        if (banner.find(vulnerable) != std::string::npos) {
            tally.add(kVulnerableBannerPoints, {std::string(kFindingVulnerableBanner),
                                                impact_of(kVulnerableBannerPoints),
                                                {"Server: " + banner}});
            log("[CRITICAL] Esposto banner di server proxy vulnerabile (" + banner +
                "). Forte propensione compromissione." + penalty_note(kVulnerableBannerPoints));
            // One penalty per response: "apache/2.2.3 php/5.3" matches two entries but adds 15
            // points, not 30.
            break;
        }
    }
}

}  // namespace tavrion::scanner

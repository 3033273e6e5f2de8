#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scanner/finding.h"
#include "scanner/scan_sink.h"

// Links whose visible text names one site and whose target is another: the
// classic trick of a phishing e-mail ("www.poste.it" leading elsewhere).
namespace tavrion::scanner {

// The host name a text shows when the text is one host name or web address
// ("www.poste.it", "https://www.intesasanpaolo.com/login", "Poste.it/accedi"),
// in ASCII and lower case; nothing for prose ("Clicca qui"), an e-mail
// address, an IP address or a dotted word whose last label is no top-level
// domain ("fattura.pdf").
std::optional<std::string> shown_host(std::string_view text);

// What a deceptive link shows and where it leads.
struct DeceptiveLink {
    std::string shown_host;
    std::string target_host;
};

// The link deceives when its text shows a host whose registrable domain is
// not the target's. It does not when the text is the target itself, shows no
// host, or names the target's own site, also through a known redirector
// (Outlook's Safe Links, Google's /url) that leads to the site shown.
std::optional<DeceptiveLink> deceptive_link(std::string_view text, std::string_view target_url);

// The check of a scan of an e-mail link: "Link Ingannevole" with the text and
// the target in its evidence when the link deceives.
void check_deceptive_link(std::string_view text, std::string_view target_url, Points penalty,
                          ScanTally& tally, const LogSink& log);

}  // namespace tavrion::scanner

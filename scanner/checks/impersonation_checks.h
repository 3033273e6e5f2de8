#pragma once

#include <string>
#include <string_view>

#include "scanner/checks/lookalike_index.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"

// The page checks of a page that passes for another site: a form that sends
// passwords, card numbers, CVV or one-time codes away, and a page that names
// a protected brand on a domain that is not the brand's. They read the HTML
// as a browser would (text::HtmlDocument), on the text the content section
// downloaded.
namespace tavrion::scanner {

struct PageOrigin {
    std::string url;  // where the page came from, after redirects
    const LookalikeIndex* protected_domains = nullptr;
    Points credential_form = 50;  // AI_SCORE_PENALTIES.CREDENTIAL_FORM
    Points brand_mismatch = 50;   // AI_SCORE_PENALTIES.BRAND_MISMATCH
};

// "Modulo Credenziali Sospetto" and "Brand Impersonato", each at most once
// per page, with their log lines.
void check_impersonation(std::string_view html, const PageOrigin& origin, ScanTally& tally,
                         const LogSink& log);

}  // namespace tavrion::scanner

#pragma once

#include <optional>
#include <string_view>

#include "scanner/allowlist/site_allowance.h"
#include "scanner/finding.h"

namespace tavrion::scanner {

// How the end of a scan is shown: the verdict label with its colour (which
// the score label shares) and, for a scored scan, the result line of the log.
struct Verdict {
    std::string_view name;      // "AFFIDABILE"
    std::string_view label;     // "Stato: AFFIDABILE", as the verdict label shows it
    std::string_view colour;    // #RRGGBB
    std::string_view log_line;  // "[RESULT] ..."; empty for the unreachable ending
};

// The verdict for a trust score from 0 to 100: 80 and above, 50 to below 80,
// below 50.
Verdict verdict_for(Points score);

// The verdict of a scored scan: CONSENTITO when a whole-site allowlist entry
// covers the site and no threat intelligence overruled it, else the score's.
Verdict scan_verdict(Points score, const std::optional<SiteAllowance>& allowance);

// The verdict label after a target that never answered.
inline constexpr Verdict kUnreachableVerdict{"IRRAGGIUNGIBILE", "VERDETTO: IRRAGGIUNGIBILE",
                                             "#F38BA8", ""};

}  // namespace tavrion::scanner

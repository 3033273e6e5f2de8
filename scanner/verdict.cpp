#include "scanner/verdict.h"

namespace tavrion::scanner {
namespace {

constexpr Points kTrustworthyFrom = 80;
constexpr Points kSuspiciousFrom = 50;

constexpr Verdict kTrustworthy{
    "AFFIDABILE", "Stato: AFFIDABILE", "#A6E3A1",
    "[RESULT] Profilo di rischio trascurabile. Accesso consentito dall'IA."};
constexpr Verdict kSuspicious{
    "SOSPETTO", "Stato: SOSPETTO", "#F9E2AF",
    "[RESULT] Profilo di rischio medio. L'IA ha rilevato costrutti ambigui."};
constexpr Verdict kUntrustworthy{
    "INAFFIDABILE / ISOLARE", "Stato: INAFFIDABILE / ISOLARE", "#F38BA8",
    "[RESULT] Intervento consigliato. Sito classificato maligno dall'IA Locale/OSINT."};

constexpr Verdict kAllowlisted{
    "CONSENTITO (allowlist)", "Stato: CONSENTITO (allowlist)", "#A6E3A1",
    "[RESULT] Sito nell'allowlist: verdetto CONSENTITO per decisione dell'amministratore."};

}  // namespace

Verdict scan_verdict(Points score, const std::optional<SiteAllowance>& allowance) {
    if (allowance && !allowance->overruled) {
        return kAllowlisted;
    }
    return verdict_for(score);
}

Verdict verdict_for(Points score) {
    if (score >= kTrustworthyFrom) {
        return kTrustworthy;
    }
    if (score >= kSuspiciousFrom) {
        return kSuspicious;
    }
    return kUntrustworthy;
}

}  // namespace tavrion::scanner

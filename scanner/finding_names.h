#pragma once

#include <array>
#include <string_view>

// The name of every Finding a scan can raise. The checks raise them, and the
// piracy confirmation and the report writer recognise them by these exact
// names, so each is written here once.
namespace tavrion::scanner {

// The address itself.
inline constexpr std::string_view kFindingInsecureProtocol = "Protocollo non sicuro (HTTP)";
inline constexpr std::string_view kFindingShortener = "Shortener URL";
inline constexpr std::string_view kFindingLongUrl = "URL Eccessivo/Esaustivo";
inline constexpr std::string_view kFindingSuspiciousPath = "Caratteri sospetti in path";
inline constexpr std::string_view kFindingPiracyInUrl = "URL Pirateria/Malware Esplicita";
inline constexpr std::string_view kFindingDga = "Sospetto DGA (Entropia)";
inline constexpr std::string_view kFindingRiskyTld = "TLD Rischioso";
inline constexpr std::string_view kFindingTyposquatting = "Typosquatting Sospetto";
inline constexpr std::string_view kFindingLookalike = "Dominio Sosia";
inline constexpr std::string_view kFindingMalwareFile = "Sospetto Malware File";
inline constexpr std::string_view kFindingEncryptedArchive = "Archivio Cifrato / Payload";
// A link of an e-mail whose visible text names another site than its target.
inline constexpr std::string_view kFindingDeceptiveLink = "Link Ingannevole";

// The local lists and the threat feeds.
inline constexpr std::string_view kFindingBlacklistMatch = "Match Blacklist Interna";
inline constexpr std::string_view kFindingOsintThreat = "OSINT Threat Intel";
inline constexpr std::string_view kFindingPiracyBlocklist = "Piracy/Torrent Blocklist";

// The server's answer.
inline constexpr std::string_view kFindingNoSecurityHeaders = "No Security Headers";
inline constexpr std::string_view kFindingVulnerableBanner = "Server Banner Vulnerabile";

// The page's content.
inline constexpr std::string_view kFindingNoLegalCompliance = "Non-Compliance Legale";
inline constexpr std::string_view kFindingPhishingPattern = "Pattern Phishing/Scam";
inline constexpr std::string_view kFindingCryptoOnlyPayments = "Pagamenti Solo Crypto";
inline constexpr std::string_view kFindingHiddenFrame = "IFrame/Behavioral Nascosto";
inline constexpr std::string_view kFindingObfuscatedScript = "JS Offuscato (Exploit)";
inline constexpr std::string_view kFindingBrowserMiner = "Moduli Browser Sospetti";
inline constexpr std::string_view kFindingNoClickEvasion = "Evasione Analisi (No-Click)";
inline constexpr std::string_view kFindingPiracyKeywords = "Parole Chiave Pirateria Torrent";
inline constexpr std::string_view kFindingExtremeWaf = "Bot-Protection/WAF Estremo";
inline constexpr std::string_view kFindingPiracyBehindWaf = "Hiding Pirateria dietro WAF";
inline constexpr std::string_view kFindingZeroTrust = "Correlazione Zero-Trust";
inline constexpr std::string_view kFindingCredentialForm = "Modulo Credenziali Sospetto";
inline constexpr std::string_view kFindingBrandMismatch = "Brand Impersonato";

// The deep security check.
inline constexpr std::string_view kFindingMissingDns = "Record DNS Mancante/Oscurato";
inline constexpr std::string_view kFindingPrivateAddress =
    "Server-Side Request Forgery / IP Privato";
inline constexpr std::string_view kFindingExposedAdminPorts = "Porte Amministrative Esposte";
inline constexpr std::string_view kFindingCrossOriginRedirect = "Cross-Origin Redirect Anomalo";
inline constexpr std::string_view kFindingNewbornCertificate = "SSL Usa-e-Getta (Neonato)";

// The online reputation services: one per service and scan, naming the
// service and the kind of threat.
inline constexpr std::string_view kSafeBrowsingMalware = "Google Safe Browsing: Malware";
inline constexpr std::string_view kSafeBrowsingSocialEngineering =
    "Google Safe Browsing: Phishing/Ingegneria Sociale";
inline constexpr std::string_view kSafeBrowsingUnwantedSoftware =
    "Google Safe Browsing: Software Indesiderato";
inline constexpr std::string_view kSafeBrowsingHarmfulApplication =
    "Google Safe Browsing: App Potenzialmente Dannosa";
// A threat type that the request did not ask for.
inline constexpr std::string_view kSafeBrowsingOtherThreat =
    "Google Safe Browsing: Minaccia Segnalata";

inline constexpr std::array<std::string_view, 5> kSafeBrowsingFindings{
    kSafeBrowsingMalware, kSafeBrowsingSocialEngineering, kSafeBrowsingUnwantedSoftware,
    kSafeBrowsingHarmfulApplication, kSafeBrowsingOtherThreat};

inline constexpr std::string_view kVirusTotalFinding = "VirusTotal: URL Malevolo (Multi-Engine)";

inline constexpr std::string_view kUrlhausFinding = "URLhaus: Distribuzione Malware";

// The Findings an allowlist entry may allow. The local blacklist, the feeds
// and the reputation services are left out: trusted sites get compromised
// too, and an administrator's block wins. The private-address Finding is
// here for a host that resolves into the internal network (an intranet);
// when a redirect was refused into it, the pipeline marks it as threat
// intelligence, which no entry silences.
inline constexpr std::array<std::string_view, 32> kAllowableFindings{
    kFindingInsecureProtocol,   kFindingShortener,         kFindingLongUrl,
    kFindingSuspiciousPath,     kFindingPiracyInUrl,       kFindingDga,
    kFindingRiskyTld,           kFindingTyposquatting,     kFindingMalwareFile,
    kFindingEncryptedArchive,   kFindingNoSecurityHeaders, kFindingVulnerableBanner,
    kFindingNoLegalCompliance,  kFindingPhishingPattern,   kFindingCryptoOnlyPayments,
    kFindingHiddenFrame,        kFindingObfuscatedScript,  kFindingBrowserMiner,
    kFindingNoClickEvasion,     kFindingPiracyKeywords,    kFindingExtremeWaf,
    kFindingPiracyBehindWaf,    kFindingZeroTrust,         kFindingMissingDns,
    kFindingPrivateAddress,     kFindingExposedAdminPorts, kFindingCrossOriginRedirect,
    kFindingNewbornCertificate, kFindingLookalike,         kFindingDeceptiveLink,
    kFindingCredentialForm,     kFindingBrandMismatch};

}  // namespace tavrion::scanner

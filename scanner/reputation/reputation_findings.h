#pragma once

#include <array>
#include <string_view>

// The names of the Findings the online reputation services raise: one per
// service and scan, naming the service and the kind of threat. The look-ups
// raise them and the report writer explains them.
namespace tavrion::scanner {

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

}  // namespace tavrion::scanner

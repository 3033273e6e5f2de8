#pragma once

#include <string>
#include <string_view>

// The target the console program scans: an archive snapshot of a made-up
// phishing site that offers a program for download.
namespace tavrion::engine {

// Looks like phishing, ends in ".com" and imitates none of the protected
// brands.
inline constexpr std::string_view kSampleHost = "secure-phish-login.com";
inline constexpr std::string_view kSampleTimeStamp = "20230101";
inline constexpr std::string_view kSamplePath = "/login.exe";

// "http://" + host + path, as the archive keeps it.
std::string sample_archived_address();
// The archive's snapshot address of it.
std::string sample_target();

}  // namespace tavrion::engine

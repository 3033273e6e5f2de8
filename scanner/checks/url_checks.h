#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/finding.h"
#include "scanner/scan_settings.h"
#include "scanner/scan_sink.h"
#include "scanner/scanned_address.h"

// The checks of a scan that look only at the address text: the static URL
// analysis, the domain's entropy, TLD and brand imitation, and the file
// extension. Each adds its points and Findings to the tally and logs its lines.
namespace tavrion::scanner {

// HTTPS, shortener, length, suspicious path sequences and URL-threat
// keywords. Returns the URL-threat keywords found, in list order.
std::vector<std::string> check_static_url(const ScannedAddress& address,
                                          const PenaltySettings& penalties, ScanTally& tally,
                                          const LogSink& log);

// Entropy, risky top-level domain and brand imitation of the host name.
// Returns the main domains of the brands it found imitated, in list order.
std::vector<std::string> check_domain_name(std::string_view host, ScanTally& tally,
                                           const LogSink& log);

// Dangerous or archive extension of the path's last segment.
void check_file_extension(std::string_view path, ScanTally& tally, const LogSink& log);

// What a file name's extension says about the file: the tables of the file
// check, so that an e-mail attachment is judged as a download is.
enum class FileKind { ordinary, dangerous, archive };

// "." and the text after the last "." of the path's last segment ("a/b.EXE"
// gives ".exe"), lower-cased; empty when that segment has no ".".
std::string file_extension(std::string_view path);

FileKind file_kind(std::string_view extension);

}  // namespace tavrion::scanner

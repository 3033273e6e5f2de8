#pragma once

#include <optional>
#include <string>
#include <string_view>

// Addresses of saved pages in the public web archive: the marker, a time stamp
// of decimal digits, "/", and the archived address.
namespace tavrion::engine {

inline constexpr std::string_view kArchiveHost = "web.archive.org";
inline constexpr std::string_view kArchiveMarker = "web.archive.org/web/";

// The archived address inside `target`: the text after the first marker (up to
// a second one), without a leading time stamp and "/", trimmed of white space.
// Nothing when the target holds no marker or the remainder does not begin with
// "http" in any letter case.
std::optional<std::string> unwrap_archive_address(std::string_view target);

// The archive's https address of the snapshot of `archived` taken at
// `time_stamp`.
std::string archive_snapshot_address(std::string_view time_stamp, std::string_view archived);

}  // namespace tavrion::engine

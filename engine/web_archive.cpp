#include "engine/web_archive.h"

#include <algorithm>

#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::engine {
namespace {

constexpr std::string_view kArchivedScheme = "http";  // "https" starts with it too
constexpr std::string_view kSnapshotScheme = "https://";

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view without_time_stamp(std::string_view piece) {
    const auto digits = static_cast<std::size_t>(
        std::find_if_not(piece.begin(), piece.end(), is_decimal_digit) - piece.begin());
    if (digits > 0 && digits < piece.size() && piece[digits] == '/') {
        piece.remove_prefix(digits + 1);
    }
    return piece;
}

}  // namespace

std::optional<std::string> unwrap_archive_address(std::string_view target) {
    const auto marker = target.find(kArchiveMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    auto piece = target.substr(marker + kArchiveMarker.size());
    piece = piece.substr(0, piece.find(kArchiveMarker));
    piece = text::trim_white_space(without_time_stamp(piece));
    // Schemes are case-insensitive: "HTTPS://" is archived as well.
    if (!text::to_lower_ascii(piece.substr(0, kArchivedScheme.size()))
             .starts_with(kArchivedScheme)) {
        return std::nullopt;
    }
    return std::string(piece);
}

std::string archive_snapshot_address(std::string_view time_stamp, std::string_view archived) {
    std::string address(kSnapshotScheme);
    address += kArchiveMarker;
    address += time_stamp;
    address += '/';
    address += archived;
    return address;
}

}  // namespace tavrion::engine

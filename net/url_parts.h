#pragma once

#include <optional>
#include <string>
#include <string_view>

// Splitting URLs by the generic syntax (RFC 3986).
namespace tavrion::net {

// The scanner's split: the network location as written (user information and
// port included, letter case unchanged), or the path when there is none; and
// the path without query, fragment and the ";" parameters of its last segment.
struct ScannerUrlParts {
    std::string domain;
    std::string path;
};
ScannerUrlParts split_scanner_url(std::string_view url);

// The engine's split. Fails on a network location with an unbalanced or
// invalid bracketed IPv6 host.
struct GenericUrlParts {
    std::string scheme;  // lower case; empty when there is none
    std::string network_location;
    std::string path;  // without the ";" parameters of its last segment
    std::string query;
    std::string fragment;
};
std::optional<GenericUrlParts> split_generic_url(std::string_view url);

// The network location of a URL as written: after "//" up to the next "/",
// "?" or "#"; empty when there is no "//" after the scheme.
std::string network_location(std::string_view url);

}  // namespace tavrion::net

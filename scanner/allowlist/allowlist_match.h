#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/ip_address.h"
#include "scanner/allowlist/allowlist_entry.h"

// The forms in which allowlist entries and scanned addresses are compared:
// one rule for the scanner that reads the document and for every editor that
// adds to it, so that no editor accepts an entry the scanner would skip.
namespace tavrion::scanner {

struct MatchForm {
    std::optional<std::string> text;  // nothing when the text is no match of that kind
    std::string problem;              // then why, for the user and the log
};

// The form the scanner compares for an entry of `kind` that the document
// holds: a host or domain in lower-case ASCII (IDNA), a URL in its normal
// form, a pattern or a network as written once they are known to be valid.
// A domain entry names the site it is written for and every name under it
// (never more: "shop.example.co.uk" does not cover "example.co.uk"); a
// public suffix is none.
MatchForm compared_match(AllowlistKind kind, std::string_view match);

// The match to store for what the user typed: as compared_match, with a
// domain reduced to its registrable domain ("www.shop.example.co.uk" gives
// "example.co.uk") and a host or domain taken out of a typed URL.
MatchForm match_to_add(AllowlistKind kind, std::string_view typed);

// The scanner's normal form of a URL: scheme and host in lower case (the
// host in ASCII by IDNA), the scheme's default port dropped; everything else
// as written. A text that names no scheme stays as it is.
std::string normal_url(std::string_view url);

// The host of a typed address or host name, in lower-case ASCII: without
// scheme, user part, port and path.
std::string typed_host(std::string_view typed);

struct Network {
    net::IpAddress address;  // with the bits past the prefix cleared
    int prefix_length = 0;
};

// "10.0.0.0/8", "fd00::/8", or one address ("192.0.2.7" is 192.0.2.7/32).
std::optional<Network> parse_network(std::string_view text);

// The address with the bits past the prefix cleared.
net::IpAddress masked_address(net::IpAddress address, int prefix_length);

bool network_contains(const Network& network, const net::IpAddress& address);

}  // namespace tavrion::scanner

#pragma once

#include <string>
#include <string_view>

// Registrable domains by the Public Suffix List (libpsl): the part of a host
// name that one owner registered ("example.co.uk" for "www.example.co.uk"),
// the unit by which the scanner tells one site from another.

namespace tavrion::net {

// The registrable domain of an ASCII host name (as IDNA gives it), in lower
// case and without a trailing dot. Empty for an IP address, for a public
// suffix itself ("co.uk", "github.io") and for a text that is no host name.
// A name under a suffix the list does not know ("intranet.corp") counts its
// last label as the suffix, as the list's default rule says.
std::string registrable_domain(std::string_view ascii_host);

// The registrable domain by the list's ICANN section alone: the domain that
// its owner registered with a registry, where registrable_domain also counts
// the suffixes that hosting companies open to their customers
// ("bucket.s3.amazonaws.com" gives "amazonaws.com", not the whole name). The
// same form and the same empty cases as registrable_domain.
std::string registered_domain(std::string_view ascii_host);

// True when both hosts have the same, non-empty registrable domain.
bool same_registrable_domain(std::string_view first_host, std::string_view second_host);

// True when the host's last label is a top-level domain the list names itself
// ("it", "com", "xn--p1ai"), not one counted only by its default rule: what
// tells a host name written in prose ("www.poste.it") from a file name
// ("fattura.pdf").
bool has_listed_top_level_domain(std::string_view ascii_host);

}  // namespace tavrion::net

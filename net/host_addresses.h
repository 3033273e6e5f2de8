#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/ip_address.h"

// The addresses a host name stands for, as the internal-network rule sees
// them before anything connects.
namespace tavrion::net {

// The addresses of an ASCII host name (no brackets, no port): an IP literal
// is itself; "localhost" and every name under ".localhost" are the loopback
// addresses, as libcurl resolves them without asking anyone; any other name
// goes to the system resolver, for as long as it takes (net/host_lookup.h
// bounds the wait). Empty when it does not resolve.
std::vector<IpAddress> host_addresses(const std::string& ascii_host);

// Looks a host up; HttpClientOptions carries one, host_addresses by default,
// so that tests can make a name answer what they need. It may be called on a
// thread of its own and abandoned there (resolve_within), so it must own
// what it reads.
using HostResolver = std::function<std::vector<IpAddress>(const std::string& ascii_host)>;

}  // namespace tavrion::net

/*
 * Turns a host name into addresses, trying the answers that need no query first: a literal
 * address, then the localhost names, and the system resolver last.
 */
#include "net/host_addresses.h"

#include <string_view>

#include "net/platform/socket.h"
#include "text/ascii_text.h"

namespace tavrion::net {
namespace {

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalhostSuffix = ".localhost";
constexpr std::string_view kLoopbackAddresses[] = {"127.0.0.1", "::1"};

// Ignores case and one final dot, so "LocalHost." matches. The suffix keeps its leading dot, so
// "mylocalhost" does not.
bool is_localhost_name(const std::string& host) {
    std::string name = text::to_lower_ascii(host);
    if (name.ends_with('.')) {
        name.pop_back();
    }
    return name == kLocalhost || name.ends_with(kLocalhostSuffix);
}

}  // namespace

std::vector<IpAddress> host_addresses(const std::string& ascii_host) {
    if (const auto literal = parse_ip_address(ascii_host)) {
        return {*literal};
    }
    if (is_localhost_name(ascii_host)) {
        std::vector<IpAddress> loopback;
        for (const std::string_view address : kLoopbackAddresses) {
            loopback.push_back(*parse_ip_address(std::string(address)));
        }
        return loopback;
    }
    // Text that cannot name a host gives an empty list without reaching the resolver.
    if (!platform::could_name_a_host(ascii_host)) {
        return {};
    }
    return platform::resolve_host(ascii_host, AddressFamilies::ipv4_and_ipv6).addresses;
}

}  // namespace tavrion::net

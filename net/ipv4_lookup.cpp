#include "net/ipv4_lookup.h"

#include "net/platform/socket.h"

namespace tavrion::net {

Ipv4Lookup lookup_ipv4(std::string_view host) {
    const std::string name(host);
    if (!platform::could_name_a_host(name) || name.find(':') != std::string::npos) {
        return {std::nullopt, "not a host name: " + name};
    }
    if (platform::is_ipv4_literal(name)) {
        return {name, {}};
    }
    platform::Ipv4Address resolved = platform::resolve_ipv4(name);
    return {std::move(resolved.address), std::move(resolved.error)};
}

}  // namespace tavrion::net

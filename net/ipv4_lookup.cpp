#include "net/ipv4_lookup.h"

#include "net/host_lookup.h"
#include "net/platform/socket.h"

namespace tavrion::net {

Ipv4Lookup lookup_ipv4(std::string_view host, std::chrono::milliseconds timeout, StopSignal stop) {
    const std::string name(host);
    if (!platform::could_name_a_host(name) || name.find(':') != std::string::npos) {
        return {std::nullopt, "not a host name: " + name};
    }
    HostLookup lookup = look_up_host(name, AddressFamilies::ipv4_only, timeout, stop);
    if (lookup.addresses.empty()) {
        return {std::nullopt, std::move(lookup.error), lookup.stopped};
    }
    return {platform::address_text(lookup.addresses.front()), {}};
}

}  // namespace tavrion::net

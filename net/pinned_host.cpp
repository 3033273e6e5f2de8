#include "net/pinned_host.h"

#include "net/host_lookup.h"
#include "text/ascii_text.h"

namespace tavrion::net {

const std::vector<IpAddress>* pinned_addresses(const std::optional<PinnedHost>& pin,
                                               const std::string& ascii_host) {
    if (!pin || text::to_lower_ascii(pin->host) != text::to_lower_ascii(ascii_host)) {
        return nullptr;
    }
    return &pin->addresses;
}

std::string resolve_entry(const PinnedHost& pin, unsigned short port) {
    std::string entry = pin.host + ":" + std::to_string(port) + ":";
    for (std::size_t index = 0; index < pin.addresses.size(); ++index) {
        const IpAddress& address = pin.addresses[index];
        const std::string text = platform::address_text(address);
        entry += index == 0 ? "" : ",";
        entry += address.family == IpAddress::Family::ipv6 ? "[" + text + "]" : text;
    }
    return entry;
}

platform::Connection connect_to_host(const std::string& ascii_host, unsigned short port,
                                     std::chrono::milliseconds timeout,
                                     const std::optional<PinnedHost>& pin, StopSignal stop) {
    HostLookup lookup;
    const std::vector<IpAddress>* addresses = pinned_addresses(pin, ascii_host);
    if (addresses == nullptr) {
        lookup = look_up_host(ascii_host, AddressFamilies::ipv4_and_ipv6, timeout, stop);
        addresses = &lookup.addresses;
    }
    platform::Connection connection{
        {}, lookup.error.empty() ? std::string(kNoAddressError) : lookup.error};
    for (const IpAddress& address : *addresses) {
        connection = platform::connect_tcp(address, port, timeout, stop);
        if (connection.socket.is_open() || stop.raised()) {
            break;
        }
    }
    return connection;
}

}  // namespace tavrion::net

#include "net/pinned_host.h"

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
                                     const std::optional<PinnedHost>& pin) {
    const std::vector<IpAddress>* addresses = pinned_addresses(pin, ascii_host);
    if (addresses == nullptr) {
        return platform::connect_tcp(ascii_host, port, timeout);
    }
    platform::Connection connection{{}, "the host has no address"};
    for (const IpAddress& address : *addresses) {
        // A numeric address is its own look-up: no name server is asked.
        connection = platform::connect_tcp(platform::address_text(address), port, timeout);
        if (connection.socket.is_open()) {
            break;
        }
    }
    return connection;
}

}  // namespace tavrion::net

#include "scanner/scanned_address.h"

#include <utility>

#include "net/url_parts.h"

namespace tavrion::scanner {

ScannedAddress scanned_address(std::string url) {
    net::LocationAndPath parts = net::split_location_and_path(url);
    std::string domain = net::with_ascii_host(parts.location);
    std::string host = net::host_name(domain);
    return {std::move(url), std::move(domain), std::move(host), std::move(parts.path)};
}

unsigned short tls_port_of(std::string_view url, unsigned short default_port) {
    if (!net::has_scheme(url, "https")) {
        return default_port;
    }
    const std::string location = net::network_location(url);
    return net::port_number(net::split_authority(location).port).value_or(default_port);
}

std::string http_request_url(const std::string& url) {
    return net::has_scheme(url, "http") || net::has_scheme(url, "https") ? url : "http://" + url;
}

}  // namespace tavrion::scanner

// The scanner's domain, host and path of an answering URL: the generic split,
// then IDNA of the network location's host.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/idna.h"
#include "net/url_parts.h"
#include "scanner/scanned_address.h"

namespace {

// The label separators IDNA splits at: "." and the ideographic, full-width
// and half-width ideographic full stops.
std::ptrdiff_t label_separators(std::string_view host) {
    std::ptrdiff_t count = std::ranges::count(host, '.');
    for (const std::string_view stop : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
        for (std::size_t at = host.find(stop); at != std::string_view::npos;
             at = host.find(stop, at + stop.size())) {
            ++count;
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const std::string_view url = fuzz::as_text(data, size);
    const net::LocationAndPath parts = net::split_location_and_path(url);
    const scanner::ScannedAddress address = scanner::scanned_address(std::string(url));
    fuzz::require(address.url == url, "the address keeps the URL as it answered");
    fuzz::require(address.path == parts.path, "the path is the split's path");
    fuzz::require(url.find(parts.location) != std::string_view::npos,
                  "the domain is part of the URL");
    fuzz::require(url.find(parts.path) != std::string_view::npos, "the path is part of the URL");

    const net::Authority written = net::split_authority(parts.location);
    const net::Authority converted = net::split_authority(address.domain);
    fuzz::require(address.domain == net::with_ascii_host(parts.location),
                  "the domain is the network location with its host in ASCII");
    fuzz::require(
        converted.user_information == written.user_information && converted.port == written.port,
        "user part and port stay as written");
    fuzz::require(address.host == net::host_name(address.domain),
                  "the host is the name inside the domain");

    const auto ascii = net::idna_to_ascii(written.host);
    // A conversion that would move the bounds of the parts leaves the domain
    // as written.
    fuzz::require(converted.host == ascii.value_or(std::string(written.host)) ||
                      address.domain == parts.location,
                  "the host is the ASCII form when there is one, else as written");
    if (ascii) {
        fuzz::require(fuzz::is_ascii(*ascii), "IDNA gives ASCII");
        // An output with other labels than the input's is another host;
        // every other output converts to itself.
        if (std::ranges::count(*ascii, '.') == label_separators(written.host)) {
            fuzz::require(net::idna_to_ascii(*ascii) == ascii,
                          "IDNA leaves its own output unchanged");
        }
    }
    if (fuzz::is_ascii(parts.location)) {
        fuzz::require(address.domain == parts.location, "ASCII names stay as written");
    }
    return 0;
}

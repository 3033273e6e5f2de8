// The scanner's domain and path of an answering URL: the generic split, then
// IDNA of the network location.
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/idna.h"
#include "net/url_parts.h"
#include "scanner/url_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const std::string_view url = fuzz::as_text(data, size);
    const net::ScannerUrlParts parts = net::split_scanner_url(url);
    const scanner::ScannedAddress address = scanner::scanned_address(std::string(url));
    fuzz::require(address.url == url, "the address keeps the URL as it answered");
    fuzz::require(address.path == parts.path, "the path is the split's path");
    fuzz::require(url.find(parts.domain) != std::string_view::npos,
                  "the domain is part of the URL");
    fuzz::require(url.find(parts.path) != std::string_view::npos, "the path is part of the URL");

    const auto ascii = net::idna_to_ascii(parts.domain);
    fuzz::require(address.domain == ascii.value_or(parts.domain),
                  "the domain is the ASCII form when there is one, else as written");
    if (ascii) {
        fuzz::require(fuzz::is_ascii(*ascii), "IDNA gives ASCII");
        fuzz::require(net::idna_to_ascii(*ascii) == ascii, "IDNA leaves its own output unchanged");
    }
    if (fuzz::is_ascii(parts.domain)) {
        fuzz::require(!ascii || *ascii == parts.domain, "ASCII names stay as written");
    }
    return 0;
}

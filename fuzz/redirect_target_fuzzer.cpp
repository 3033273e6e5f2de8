// A redirect's target as the HTTP client records it: the Location (the text
// after the first line break) read against the URL it came with (the text
// before it). The network location must come through exactly as one of the
// two wrote it.
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/url_parts.h"

namespace {

// Whether `url` has a network location: "//" right at its start or right
// after its scheme.
bool names_a_host(std::string_view url) {
    const auto parts = tavrion::net::split_generic_url(url);
    const std::size_t scheme_end = parts->scheme.empty() ? 0 : parts->scheme.size() + 1;
    return url.substr(scheme_end).starts_with("//");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const std::string_view input = fuzz::as_text(data, size);
    const auto line_break = input.find('\n');
    if (line_break == std::string_view::npos) {
        return 0;
    }
    const std::string_view base = input.substr(0, line_break);
    const std::string_view location = input.substr(line_break + 1);
    const std::string target = net::resolve_reference(base, location);
    if (!net::split_generic_url(base) || !net::split_generic_url(location)) {
        return 0;
    }
    if (names_a_host(location)) {
        fuzz::require(net::network_location(target) == net::network_location(location),
                      "a Location that names a host keeps it as written");
    } else if (net::split_generic_url(location)->scheme.empty() && names_a_host(base)) {
        fuzz::require(net::network_location(target) == net::network_location(base),
                      "a relative Location keeps the host of the URL it came with");
    }
    return 0;
}

#include "net/registrable_domain.h"

#include <libpsl.h>

#include "net/ip_address.h"
#include "text/ascii_text.h"

namespace tavrion::net {
namespace {

// The list is loaded once per process: the newest of libpsl's built-in copy
// and the system's file (Debian's publicsuffix package), shared read-only by
// every thread.
const psl_ctx_t* suffix_list() {
    static const psl_ctx_t* const list = psl_latest(nullptr);
    return list;
}

std::string host_without_trailing_dot(std::string_view host) {
    if (!host.empty() && host.back() == '.') {
        host.remove_suffix(1);
    }
    return text::to_lower_ascii(host);
}

// The host in lower case, without a trailing dot; empty when it can be no
// registrable name.
std::string name_to_look_up(std::string_view ascii_host) {
    std::string host = host_without_trailing_dot(ascii_host);
    if (host.empty() || host.front() == '.' || host.find("..") != std::string::npos ||
        parse_ip_address(host) || host.front() == '[') {
        return {};
    }
    return host;
}

}  // namespace

std::string registrable_domain(std::string_view ascii_host) {
    const std::string host = name_to_look_up(ascii_host);
    const psl_ctx_t* list = suffix_list();
    if (host.empty() || list == nullptr) {
        return {};
    }
    const char* domain = psl_registrable_domain(list, host.c_str());
    return domain == nullptr ? std::string{} : std::string{domain};
}

std::string registered_domain(std::string_view ascii_host) {
    const std::string host = name_to_look_up(ascii_host);
    const psl_ctx_t* list = suffix_list();
    if (host.empty() || list == nullptr) {
        return {};
    }
    // The longest ICANN suffix is the first one found from the left; the
    // domain is that suffix and the label before it.
    std::size_t label = 0;
    std::size_t previous = std::string::npos;
    while (true) {
        if (psl_is_public_suffix2(list, host.c_str() + label, PSL_TYPE_ICANN) != 0) {
            return previous == std::string::npos ? std::string{} : host.substr(previous);
        }
        const std::size_t dot = host.find('.', label);
        if (dot == std::string::npos) {
            return {};
        }
        previous = label;
        label = dot + 1;
    }
}

bool same_registrable_domain(std::string_view first_host, std::string_view second_host) {
    const std::string first = registrable_domain(first_host);
    return !first.empty() && first == registrable_domain(second_host);
}

bool has_listed_top_level_domain(std::string_view ascii_host) {
    const std::string host = host_without_trailing_dot(ascii_host);
    const std::size_t dot = host.rfind('.');
    const std::string label = dot == std::string::npos ? host : host.substr(dot + 1);
    const psl_ctx_t* list = suffix_list();
    if (label.empty() || list == nullptr) {
        return false;
    }
    return psl_is_public_suffix2(list, label.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

}  // namespace tavrion::net

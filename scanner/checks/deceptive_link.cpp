#include "scanner/checks/deceptive_link.h"

#include <algorithm>
#include <array>

#include "net/ip_address.h"
#include "net/registrable_domain.h"
#include "net/url_parts.h"
#include "scanner/finding_names.h"
#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

// Redirectors that carry their destination in one query parameter: the
// visible text may name the destination's site without deceiving anyone.
struct Redirector {
    std::string_view host_suffix;  // the host, or a name ending in "." and it
    std::string_view path;         // empty: any path
    std::array<std::string_view, 2> parameters;
};

constexpr std::array<Redirector, 4> kRedirectors{{
    {"safelinks.protection.outlook.com", "", {"url", ""}},
    {"www.google.com", "/url", {"q", "url"}},
    {"l.facebook.com", "/l.php", {"u", ""}},
    {"lm.facebook.com", "/l.php", {"u", ""}},
}};

// Characters a shown address is cut at: what follows is its path.
constexpr std::string_view kLocationEnd = "/?#";
constexpr std::string_view kTextBlanks = " \t\r\n";
// Around a host in a sentence: "(www.poste.it)", "<www.poste.it>".
constexpr std::string_view kEnclosing = "<>()[]\"'";
constexpr std::string_view kTrailingPunctuation = ".,;:!?";

bool is_label_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool has_blank(std::string_view text) {
    return std::ranges::any_of(
        text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The text without the blanks, brackets and final punctuation around it.
std::string_view bare(std::string_view text) {
    text = text::trim_white_space(text);
    text = text::trim_ascii(text, kEnclosing);
    while (!text.empty() && kTrailingPunctuation.find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    return text::trim_ascii(text, kEnclosing);
}

// An ASCII host name of two labels or more under a listed top-level domain.
std::optional<std::string> host_if_name(std::string_view location) {
    const net::Authority authority = net::split_authority(location);
    if (!authority.user_information.empty() || authority.host.empty() ||
        !std::ranges::all_of(authority.host, is_label_character) ||
        authority.host.find('.') == std::string_view::npos) {
        return std::nullopt;
    }
    std::string host = text::to_lower_ascii(net::host_name(authority.host));
    if (net::parse_ip_address(host) || !net::has_listed_top_level_domain(host) ||
        net::registrable_domain(host).empty()) {
        return std::nullopt;
    }
    return host;
}

// The query parameter `name` of a URL, percent-decoded.
std::optional<std::string> query_parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return net::percent_decoded(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

bool host_matches(std::string_view host, std::string_view suffix) {
    return host == suffix || (host.size() > suffix.size() && host.ends_with(suffix) &&
                              host[host.size() - suffix.size() - 1] == '.');
}

// The destination a known redirector's URL carries; nothing for any other URL.
std::optional<std::string> redirector_destination(const net::GenericUrlParts& target,
                                                  std::string_view target_host) {
    for (const Redirector& redirector : kRedirectors) {
        if (!host_matches(target_host, redirector.host_suffix) ||
            (!redirector.path.empty() && target.path != redirector.path)) {
            continue;
        }
        for (const std::string_view parameter : redirector.parameters) {
            if (parameter.empty()) {
                continue;
            }
            if (std::optional<std::string> destination = query_parameter(target.query, parameter)) {
                return destination;
            }
        }
    }
    return std::nullopt;
}

// Equal as a reader sees them: letter case and a final "/" aside.
bool same_text(std::string_view text, std::string_view target) {
    const auto without_slash = [](std::string_view value) {
        return value.ends_with('/') ? value.substr(0, value.size() - 1) : value;
    };
    return text::to_lower_ascii(without_slash(text)) == text::to_lower_ascii(without_slash(target));
}

}  // namespace

std::optional<std::string> shown_host(std::string_view text) {
    const std::string_view shown = bare(text);
    if (shown.empty() || has_blank(shown)) {
        return std::nullopt;
    }
    if (net::leading_scheme(shown)) {
        if (!net::has_scheme(shown, "http") && !net::has_scheme(shown, "https")) {
            return std::nullopt;
        }
        return host_if_name(net::network_location(shown));
    }
    return host_if_name(shown.substr(0, std::min(shown.find_first_of(kLocationEnd), shown.size())));
}

std::optional<DeceptiveLink> deceptive_link(std::string_view text, std::string_view target_url) {
    if (same_text(bare(text), target_url)) {
        return std::nullopt;
    }
    const std::optional<std::string> shown = shown_host(text);
    if (!shown) {
        return std::nullopt;
    }
    const std::optional<net::GenericUrlParts> target = net::split_generic_url(target_url);
    const std::string target_host =
        target ? text::to_lower_ascii(net::host_name(target->network_location)) : std::string();
    if (net::same_registrable_domain(*shown, target_host)) {
        return std::nullopt;
    }
    if (target) {
        const std::optional<std::string> destination = redirector_destination(*target, target_host);
        if (destination && net::same_registrable_domain(
                               *shown, net::host_name(net::network_location(*destination)))) {
            return std::nullopt;
        }
    }
    return DeceptiveLink{*shown, target_host.empty() ? std::string(target_url) : target_host};
}

void check_deceptive_link(std::string_view text, std::string_view target_url, Points penalty,
                          ScanTally& tally, const LogSink& log) {
    const std::optional<DeceptiveLink> deceptive = deceptive_link(text, target_url);
    if (!deceptive) {
        if (shown_host(text)) {
            log("[OK] Il testo del link corrisponde al sito di destinazione.");
        }
        return;
    }
    tally.add(penalty, {std::string(kFindingDeceptiveLink),
                        impact_of(penalty),
                        {"Testo del link: " + std::string(text::trim_white_space(text)),
                         "Destinazione: " + std::string(target_url)}});
    log("[CRITICAL] Link ingannevole: il testo mostra '" + deceptive->shown_host +
        "', ma il link porta a '" + deceptive->target_host +
        "'. Tecnica tipica del phishing via e-mail." + penalty_note(penalty));
}

}  // namespace tavrion::scanner

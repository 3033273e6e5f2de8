/*
 * Builds the list of brands to protect from three sources: the well-known brands in the program,
 * the shipped JSON list and the organisation's own domains. Typed or listed domains are reduced to
 * their registrable form and repeats within a brand are dropped, while unusable JSON entries are
 * passed over. The sources are joined in a fixed order, which matters because the look-alike index
 * leaves a domain claimed twice with the brand that comes first.
 */
#include "scanner/checks/protected_domains.h"

#include <algorithm>

#include "net/brand_domains.h"
#include "net/registrable_domain.h"
#include "net/url_parts.h"
#include "storage/resource_path.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

// The shipped list is a few dozen kilobytes; anything far larger is no list
// of ours.
constexpr std::uintmax_t kMaxListBytes = std::uintmax_t{8} << 20;

std::vector<std::string> texts_of(const storage::Json& brand, const char* member) {
    std::vector<std::string> texts;
    const auto found = brand.find(member);
    // A missing member or one of another type counts as an empty list, and unsuitable items are
    // passed over one by one.
    if (found == brand.end() || !found->is_array()) {
        return texts;
    }
    for (const storage::Json& item : *found) {
        if (item.is_string() && !item.get_ref<const std::string&>().empty()) {
            texts.push_back(item.get<std::string>());
        }
    }
    return texts;
}

bool flag_of(const storage::Json& brand, const char* member) {
    const auto found = brand.find(member);
    // Only a JSON true sets the flag; a number or the text "true" leaves it off.
    return found != brand.end() && found->is_boolean() && found->get<bool>();
}

// A typed domain in its ASCII registrable form; empty when it has none.
std::string registrable_form(std::string_view typed) {
    const std::string trimmed(text::trim_white_space(typed));
    // Only an address with a scheme has its network location cut out first; other text goes to
    // host_name as it is.
    const std::string location =
        net::leading_scheme(trimmed) ? net::network_location(trimmed) : trimmed;
    return net::registrable_domain(net::host_name(location));
}

void add_domain(std::vector<std::string>& domains, std::string_view typed) {
    std::string domain = registrable_form(typed);
    if (!domain.empty() && std::ranges::find(domains, domain) == domains.end()) {
        domains.push_back(std::move(domain));
    }
}

}  // namespace

ProtectedBrands protected_brands_of(const storage::Json& document) {
    ProtectedBrands brands;
    if (!document.is_object()) {
        return brands;
    }
    const auto list = document.find("brands");
    if (list == document.end() || !list->is_array()) {
        return brands;
    }
    for (const storage::Json& entry : *list) {
        if (!entry.is_object()) {
            continue;
        }
        ProtectedBrand brand;
        brand.names = texts_of(entry, "names");
        for (const std::string& domain : texts_of(entry, "domains")) {
            add_domain(brand.domains, domain);
        }
        brand.payment_provider = flag_of(entry, "payment_provider");
        brand.generic_name = flag_of(entry, "generic_name");
        // A brand known by names alone is dropped, since there is no domain of its own to compare
        // a host with.
        if (!brand.domains.empty()) {
            brands.push_back(std::move(brand));
        }
    }
    return brands;
}

const ProtectedBrands& shipped_protected_brands() {
    // Read on the first call and kept for the life of the process, so later changes to the file
    // are not seen. Initialising a local static is thread-safe.
    static const ProtectedBrands shipped = protected_brands_of(storage::load_json(
        storage::resource_path(kProtectedDomainsFile), storage::Json::object(), kMaxListBytes));
    return shipped;
}

ProtectedBrands organisation_brands(const std::vector<std::string>& domains) {
    ProtectedBrand organisation;
    for (const std::string& domain : domains) {
        add_domain(organisation.domains, domain);
    }
    // Without one usable domain there is no brand at all, rather than an empty one.
    if (organisation.domains.empty()) {
        return {};
    }
    return {std::move(organisation)};
}

ProtectedBrands well_known_protected_brands() {
    ProtectedBrands brands;
    for (const net::Brand& known : net::well_known_brands()) {
        ProtectedBrand brand;
        brand.names = {std::string(known.display_name)};
        // Placed first, so that it is the main domain. Each country suffix then adds a sibling:
        // "example.com" with "it" gives "example.it".
        brand.domains = {std::string(known.domain)};
        const std::string_view label = known.domain.substr(0, known.domain.find('.'));
        for (const std::string_view suffix : known.country_suffixes) {
            add_domain(brand.domains, std::string(label) + "." + std::string(suffix));
        }
        for (const std::string_view service : known.service_domains) {
            add_domain(brand.domains, service);
        }
        brands.push_back(std::move(brand));
    }
    return brands;
}

ProtectedBrands all_protected_brands(const std::vector<std::string>& organisation_domains) {
    ProtectedBrands brands = well_known_protected_brands();
    const ProtectedBrands& shipped = shipped_protected_brands();
    // Copied, because the shipped list is shared and must stay as loaded.
    brands.insert(brands.end(), shipped.begin(), shipped.end());
    for (ProtectedBrand& brand : organisation_brands(organisation_domains)) {
        brands.push_back(std::move(brand));
    }
    return brands;
}

}  // namespace tavrion::scanner

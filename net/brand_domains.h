#pragma once

#include <span>
#include <string_view>

// The brands whose names phishing borrows most, and the registrable domains
// each of them owns: the brand's name under its country domains and its
// service domains. A host under one of them is the brand's own site, however
// many labels stand in front of it.
namespace tavrion::net {

struct Brand {
    std::string_view domain;        // the brand's main domain, such as "google.com"
    std::string_view display_name;  // as users know it, such as "Google"
    std::span<const std::string_view> country_suffixes;  // the brand's label under each
    std::span<const std::string_view> service_domains;   // other registrable domains it owns
};

// Web search, software, online payment, consumer electronics, online retail,
// social network: in this order.
std::span<const Brand> well_known_brands();

// The brand whose main domain this is; nothing for any other text.
const Brand* find_brand(std::string_view brand_domain);

// True when the ASCII host lies under one of the brand's own registered
// domains (net::registered_domain): its main domain, its name under one of
// its country suffixes or one of its service domains; a customer's name on
// the brand's hosting (bucket.s3.amazonaws.com) is the brand's name too. A
// domain no brand of the table names owns only itself.
bool is_own_domain_of(std::string_view brand_domain, std::string_view ascii_host);

}  // namespace tavrion::net

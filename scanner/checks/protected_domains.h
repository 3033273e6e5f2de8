#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "storage/json_document.h"

// The domains a scan protects from look-alikes: the six well-known brands,
// the list the suite ships (resources/protected_domains.json) and the
// organisation's own domains from the setting PROTECTED_DOMAINS.
namespace tavrion::scanner {

inline constexpr const char* kProtectedDomainsFile = "protected_domains.json";

// One brand: the names users know it by and the registrable domains it
// owns, lower-case ASCII, its main domain first.
struct ProtectedBrand {
    std::vector<std::string> names;
    std::vector<std::string> domains;
    bool payment_provider = false;  // shops send card forms to it
    // The label is an everyday word or very short: only look-alikes by
    // characters, embedded domains and brand-plus-action names count.
    bool generic_name = false;
};

using ProtectedBrands = std::vector<ProtectedBrand>;

// The brands of a protected-domains document ({"brands": [{"names": [...],
// "domains": [...], ...}]}). Each domain is brought to its ASCII registrable
// form; a brand left without any domain, and anything malformed, is skipped.
ProtectedBrands protected_brands_of(const storage::Json& document);

// The shipped list, read from the resource folder (storage::resource_path)
// once per process; none when the file is missing or damaged.
const ProtectedBrands& shipped_protected_brands();

// The organisation's domains as one brand without names; none for an empty
// list. Each entry may be a host, a registrable domain or a URL's host in
// Unicode; it is kept in its ASCII registrable form.
ProtectedBrands organisation_brands(const std::vector<std::string>& domains);

// The six well-known brands with their own domains, first in every index.
ProtectedBrands well_known_protected_brands();

// Everything a scan protects: the six brands, the shipped list and the
// organisation's domains, in this order.
ProtectedBrands all_protected_brands(const std::vector<std::string>& organisation_domains);

}  // namespace tavrion::scanner

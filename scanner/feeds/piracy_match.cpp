/*
 * Decides whether a domain is piracy-listed, against one entry or a whole set; both forms try the
 * full domain first and then the text after each dot, so a change to one rule needs the same
 * change in the other.
 */
#include "scanner/feeds/piracy_match.h"

namespace tavrion::scanner {

bool piracy_entry_matches(std::string_view entry, std::string_view domain) {
    if (entry.empty()) {
        return false;
    }
    if (domain == entry) {
        return true;
    }
    for (std::size_t dot = domain.find('.'); dot != std::string_view::npos;
         dot = domain.find('.', dot + 1)) {
        // A dot in last place is fine: substr(dot + 1) is then an empty text, which starts with no
        // non-empty entry.
        if (domain.substr(dot + 1).starts_with(entry)) {
            return true;
        }
    }
    return false;
}

bool is_piracy_listed_in(const CompactStringSet& entries, std::string_view domain) {
    if (entries.empty()) {
        return false;
    }
    // The empty entry never lists a domain, so neither does the empty domain.
    if (!domain.empty() && entries.contains(domain)) {
        return true;
    }
    for (std::size_t dot = domain.find('.'); dot != std::string_view::npos;
         dot = domain.find('.', dot + 1)) {
        if (entries.contains_prefix_of(domain.substr(dot + 1))) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrion::scanner

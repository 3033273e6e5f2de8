#include "scanner/osint_intelligence_db.h"

#include <utility>

namespace tavrion::scanner {

OSINTIntelligenceDB::OSINTIntelligenceDB(storage::Json settings) : settings_(std::move(settings)) {}

void OSINTIntelligenceDB::add_entries(ThreatSet set, const std::vector<std::string>& entries) {
    const std::lock_guard guard(sets_lock);
    set_of(set).insert(entries.begin(), entries.end());
}

std::unordered_set<std::string>& OSINTIntelligenceDB::set_of(ThreatSet set) {
    switch (set) {
        case ThreatSet::malicious_urls:
            return malicious_urls;
        case ThreatSet::malicious_domains:
            return malicious_domains;
        case ThreatSet::piracy_domains:
            break;
    }
    return piracy_domains;
}

bool OSINTIntelligenceDB::is_malicious_url(std::string_view url) const {
    const std::lock_guard guard(sets_lock);
    return malicious_urls.contains(std::string(url));
}

bool OSINTIntelligenceDB::is_malicious_domain(std::string_view domain) const {
    const std::lock_guard guard(sets_lock);
    return malicious_domains.contains(std::string(domain));
}

bool OSINTIntelligenceDB::is_piracy_listed(std::string_view domain) const {
    const std::lock_guard guard(sets_lock);
    for (const std::string& entry : piracy_domains) {
        if (entry.empty()) {
            continue;
        }
        if (domain == entry || domain.find("." + entry) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrion::scanner

/*
 * Compiles the allowlist document into look-up tables once, then answers which entries cover a
 * scanned site. The constructor keeps the usable entries in one vector and files the position of
 * each in the index for its kind; what it cannot use becomes a warning. entries_for asks each
 * index that applies, gathers positions, and turns them back into entries. The indexes hold
 * positions into that vector, so it must not be reordered or shortened after construction.
 * Look-ups are const and leave all of this unchanged.
 */
#include "scanner/allowlist/allowlist_matcher.h"

#include <algorithm>
#include <utility>

#include "net/registrable_domain.h"
#include "scanner/allowlist/allowlist_match.h"

namespace tavrion::scanner {
namespace {

// Shows the match when there is one to read, otherwise the whole value as JSON. The order of the
// tests matters, as the const operator[] needs an object that has the key. With `replace`, broken
// UTF-8 is substituted where dump would otherwise throw.
std::string skipped_entry_warning(const storage::Json& value, const std::string& problem) {
    const std::string shown =
        value.is_object() && value.contains("match") && value["match"].is_string()
            ? value["match"].get<std::string>()
            : value.dump(-1, ' ', false, storage::Json::error_handler_t::replace);
    return "[WARN] Voce dell'allowlist ignorata ('" + shown + "'): " + problem + ".";
}

}  // namespace

// Hashes all 16 bytes whatever the family, so equal networks must agree in the bytes an IPv4
// address does not use as well.
std::size_t AllowlistMatcher::AddressHash::operator()(const AddressKey& key) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

// A document that is not an array gives a matcher without entries or warnings, which covers
// nothing.
AllowlistMatcher::AllowlistMatcher(const storage::Json& document) {
    if (!document.is_array()) {
        return;
    }
    // Runs in step with entries_: both grow only for a usable value, so a position counts usable
    // entries, not places in the document. For a bad value followed by A and B, A is 0 and B is 1.
    std::vector<std::string> compared;
    for (const storage::Json& value : document) {
        AllowlistEntryRead read = read_allowlist_entry(value);
        if (!read.entry) {
            warnings_.push_back(skipped_entry_warning(value, read.problem));
            continue;
        }
        MatchForm form = compared_match(read.entry->kind, read.entry->match);
        if (!form.text) {
            warnings_.push_back(skipped_entry_warning(value, form.problem));
            continue;
        }
        entries_.push_back(std::move(*read.entry));
        compared.push_back(std::move(*form.text));
    }
    // The entries are all in place: the plain patterns keep pointers to
    // their texts.
    std::vector<DotPatternSet::Pattern> plain;
    for (std::uint32_t position = 0; position < entries_.size(); ++position) {
        if (entries_[position].kind == AllowlistKind::pattern &&
            DotPatternSet::accepts(entries_[position].match)) {
            // The entry's own text serves here, because compared_match gives a pattern back
            // unchanged.
            plain.push_back({position, &entries_[position].match});
        } else {
            file(position, std::move(compared[position]));
        }
    }
    if (!plain.empty()) {
        plain_patterns_.emplace(plain);
    }
}

// Entries with the same compared text share one list of positions, so that a second entry for a
// host, with other findings or another expiry, is found as well.
void AllowlistMatcher::file(std::uint32_t position, std::string compared) {
    switch (entries_[position].kind) {
        case AllowlistKind::domain:
            domains_[std::move(compared)].push_back(position);
            return;
        case AllowlistKind::host:
            hosts_[std::move(compared)].push_back(position);
            return;
        case AllowlistKind::url:
            urls_[std::move(compared)].push_back(position);
            return;
        case AllowlistKind::pattern:
            regexes_.push_back({position, CompiledPattern(compared)});
            return;
        case AllowlistKind::network: {
            const Network network = *parse_network(compared);
            NetworkTable& table = network.address.family == net::IpAddress::Family::ipv4
                                      ? ipv4_networks_
                                      : ipv6_networks_;
            table[network.prefix_length][network.address.bytes].push_back(position);
            return;
        }
    }
}

std::vector<AllowlistEntry> AllowlistMatcher::entries_for(const AllowlistSubject& subject,
                                                          UtcTime now) const {
    Positions found;
    add_text_matches(urls_, subject.url, found);
    add_text_matches(hosts_, subject.host, found);
    add_domain_matches(subject.host, found);
    if (subject.address) {
        add_network_matches(*subject.address, found);
    }
    add_pattern_matches(subject.domain, found);
    // Positions follow document order, so sorting restores it across the indexes: a URL entry at 5
    // and a host entry at 2 are gathered as 5, 2 and returned as 2, 5. apply_allowlist depends on
    // this to pick the first entry.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<AllowlistEntry> entries;
    for (const std::uint32_t position : found) {
        // Expiry is tested at each look-up, so an entry lapses without the matcher being rebuilt.
        if (!entries_[position].expired_at(now)) {
            entries.push_back(entries_[position]);
        }
    }
    return entries;
}

void AllowlistMatcher::add_text_matches(const TextIndex& index, std::string_view text,
                                        Positions& found) const {
    // The transparent hash and equality let a string_view be looked up without building a string
    // for it.
    if (const auto hit = index.find(text); hit != index.end()) {
        found.insert(found.end(), hit->second.begin(), hit->second.end());
    }
}

// The host and each name above it, up to its registrable domain: an entry
// never covers a public suffix and every site under it.
void AllowlistMatcher::add_domain_matches(std::string_view host, Positions& found) const {
    if (domains_.empty()) {
        return;
    }
    const std::string registrable = net::registrable_domain(host);
    if (registrable.empty() || !host.ends_with(registrable)) {
        return;
    }
    // For "a.shop.example.co.uk" this looks up the name itself, "shop.example.co.uk" and
    // "example.co.uk", then stops before "co.uk". The look-up comes before the length test so that
    // the registrable domain is included. Whole labels are removed, so "notexample.com" never
    // reaches an entry for "example.com".
    for (std::string_view name = host;;) {
        add_text_matches(domains_, name, found);
        const std::size_t dot = name.find('.');
        if (name.size() <= registrable.size() || dot == std::string_view::npos) {
            return;
        }
        name.remove_prefix(dot + 1);
    }
}

void AllowlistMatcher::add_network_matches(const net::IpAddress& address, Positions& found) const {
    const NetworkTable& table =
        address.family == net::IpAddress::Family::ipv4 ? ipv4_networks_ : ipv6_networks_;
    for (const auto& [prefix_length, networks] : table) {
        const auto hit = networks.find(masked_address(address, prefix_length).bytes);
        if (hit != networks.end()) {
            found.insert(found.end(), hit->second.begin(), hit->second.end());
        }
    }
}

void AllowlistMatcher::add_pattern_matches(std::string_view domain, Positions& found) const {
    if (plain_patterns_) {
        for (const DotPatternSet::Pattern& pattern : plain_patterns_->all_matches(domain)) {
            // The id is the entry's position, as the constructor set it.
            found.push_back(pattern.id);
        }
    }
    // A pattern that runs past its step limit covers nothing.
    for (const Regex& regex : regexes_) {
        if (regex.compiled.search(domain) == PatternSearch::found) {
            found.push_back(regex.position);
        }
    }
}

}  // namespace tavrion::scanner

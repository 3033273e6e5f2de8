#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/ip_address.h"
#include "scanner/allowlist/allowlist_entry.h"
#include "scanner/blacklist/blacklist_patterns.h"
#include "scanner/blacklist/dot_pattern_set.h"
#include "storage/json_document.h"

// The allowlist over one document, compiled once per load: hosts, domains
// and URLs in hashed sets, networks in a table by prefix length, plain
// patterns in one DotPatternSet and the other patterns as compiled regular
// expressions, as the blacklist gate holds them. A look-up gives every entry
// that covers the scanned site.
namespace tavrion::scanner {

// What the entries are compared with, for one scan.
struct AllowlistSubject {
    std::string url;                        // normal_url of the scanned URL
    std::string domain;                     // as the scan shows it: what patterns are searched in
    std::string host;                       // lower-case ASCII, without port
    std::optional<net::IpAddress> address;  // the host's, when known
};

class AllowlistMatcher {
  public:
    explicit AllowlistMatcher(const storage::Json& document);

    // One "[WARN]" line per entry that is skipped: not an entry, or a match
    // that is not of its kind (a pattern that does not compile...).
    const std::vector<std::string>& warnings() const { return warnings_; }
    // True when a network entry needs the host's address.
    bool has_networks() const { return !ipv4_networks_.empty() || !ipv6_networks_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // The entries that cover the subject and have not expired at `now`, in
    // document order. From any thread.
    std::vector<AllowlistEntry> entries_for(const AllowlistSubject& subject, UtcTime now) const;

  private:
    using Positions = std::vector<std::uint32_t>;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using TextIndex = std::unordered_map<std::string, Positions, TextHash, std::equal_to<>>;
    using AddressKey = std::array<std::uint8_t, 16>;
    struct AddressHash {
        std::size_t operator()(const AddressKey& key) const;
    };
    // By prefix length, longest first; one per address family.
    using NetworkTable =
        std::map<int, std::unordered_map<AddressKey, Positions, AddressHash>, std::greater<>>;
    struct Regex {
        std::uint32_t position;
        CompiledPattern compiled;
    };

    void file(std::uint32_t position, std::string compared);
    void add_text_matches(const TextIndex& index, std::string_view text, Positions& found) const;
    void add_domain_matches(std::string_view host, Positions& found) const;
    void add_network_matches(const net::IpAddress& address, Positions& found) const;
    void add_pattern_matches(std::string_view domain, Positions& found) const;

    std::vector<AllowlistEntry> entries_;  // the usable ones, in document order
    std::vector<std::string> warnings_;
    TextIndex domains_;
    TextIndex hosts_;
    TextIndex urls_;
    NetworkTable ipv4_networks_;
    NetworkTable ipv6_networks_;
    std::optional<DotPatternSet> plain_patterns_;
    std::vector<Regex> regexes_;
};

}  // namespace tavrion::scanner

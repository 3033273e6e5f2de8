/*
 * Packs the protected brands into compact sorted tables and answers look-ups by domain, label,
 * skeleton, near-miss spelling and display name. The constructor numbers each domain it keeps,
 * stores its text once and files the number under the keys derived from it; brands are filed by
 * name in the same way. The tables are searched by halving, so they must be sorted after the last
 * entry and before the first look-up. Since only part of each hash is kept, different keys can
 * meet, and a match counts only once the texts are compared, here or by the caller.
 */
#include "scanner/checks/lookalike_index.h"

#include <algorithm>
#include <unordered_set>

#include "scanner/checks/spoof_checker.h"
#include "scanner/checks/typo_families.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace tavrion::scanner {
namespace {

// Domain and brand numbers must stay below 2^24 = 16,777,216, because add() masks off the higher
// bits.
constexpr int kValueBits = 24;
constexpr std::uint64_t kValueMask = (std::uint64_t{1} << kValueBits) - 1;
// A domain's name is at most 253 characters; the index keeps its length in
// one byte.
constexpr std::size_t kLongestDomain = 253;

// FNV-1a, 64 bits; the index keeps the upper 40.
std::uint64_t hash_of(std::string_view key) {
    constexpr std::uint64_t kOffset = 14695981039346656037ULL;
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    std::uint64_t hash = kOffset;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    // With the low 24 bits clear, the result is the smallest word an entry of this key can have,
    // which is where for_each starts its search.
    return hash & ~kValueMask;
}

std::size_t word_count(std::string_view words) {
    // Relies on the form name_words() gives, with single blanks between words: "booking com" has
    // one blank and so two words.
    return words.empty() ? 0 : static_cast<std::size_t>(std::ranges::count(words, ' ')) + 1;
}

}  // namespace

std::string name_words(std::string_view text) {
    const std::string lower = text::to_lower(text);
    std::string words;
    bool pending_blank = false;
    for (std::size_t at = 0; at < lower.size();) {
        const auto decoded = text::utf8::decode_at(lower, at);
        if (!decoded) {
            // A byte that does not decode is dropped without counting as a separator, so the
            // letters around it join.
            ++at;
            continue;
        }
        if (text::is_word_character(decoded->code_point) && decoded->code_point != U'_') {
            // The blank is held back until another word follows, and is not written before the
            // first, so neither end of the result has one.
            if (pending_blank && !words.empty()) {
                words += ' ';
            }
            pending_blank = false;
            words.append(lower, at, decoded->length);
        } else {
            pending_blank = true;
        }
        at += decoded->length;
    }
    return words;
}

void LookalikeIndex::HashTable::add(std::string_view key, std::uint32_t value) {
    slots_.push_back(hash_of(key) | (value & kValueMask));
}

// Must run after the last add(), as for_each needs sorted slots. Equal pairs of key and value
// become neighbours and are cut to one, so a look-up gives each value once.
void LookalikeIndex::HashTable::finish() {
    std::ranges::sort(slots_);
    slots_.erase(std::unique(slots_.begin(), slots_.end()), slots_.end());
    slots_.shrink_to_fit();
}

void LookalikeIndex::HashTable::for_each(std::string_view key,
                                         const std::function<void(std::uint32_t)>& use) const {
    const std::uint64_t hash = hash_of(key);
    // All values under one hash lie side by side in rising order. Those of another key with the
    // same 40 bits come along too, and the callers have to sort them out.
    for (auto slot = std::ranges::lower_bound(slots_, hash);
         slot != slots_.end() && (*slot & ~kValueMask) == hash; ++slot) {
        use(static_cast<std::uint32_t>(*slot & kValueMask));
    }
}

LookalikeIndex::LookalikeIndex(const ProtectedBrands& brands) {
    // A domain that two brands claim stays the first one's.
    std::unordered_set<std::string> taken;
    for (const ProtectedBrand& given : brands) {
        const auto brand_index = static_cast<std::uint32_t>(brands_.size());
        // Recorded before the brand's domains are added: they take consecutive numbers, from this
        // one up to the next brand's entry.
        first_domain_of_brand_.push_back(static_cast<std::uint32_t>(domains_.size()));
        for (const std::string& name : given.domains) {
            const std::size_t dot = name.find('.');
            // The length limit lets length and label length fit in one byte each. The insertion
            // comes last in the condition, so a name refused for its form is not marked as taken.
            if (name.size() > kLongestDomain || dot == std::string::npos ||
                !taken.insert(name).second) {
                continue;
            }
            const auto index = static_cast<std::uint32_t>(domains_.size());
            domains_.push_back({static_cast<std::uint32_t>(text_.size()),
                                static_cast<std::uint8_t>(name.size()),
                                static_cast<std::uint8_t>(dot), brand_index});
            text_ += name;
            const std::string_view label = std::string_view(name).substr(0, dot);
            by_domain_.add(name, index);
            by_label_.add(label, index);
            by_skeleton_.add(confusable_skeleton(label), index);
            // The look-up runs the same function on the host's label, and two labels meet on a
            // shared form: "poste" and "poxte" both become "pote" without their third letter.
            for_each_deletion(label, [&](std::string_view form) { by_deletion_.add(form, index); });
        }
        StoredBrand kept{static_cast<std::uint32_t>(names_.size()), 0, given.payment_provider,
                         given.generic_name};
        for (const std::string& name : given.names) {
            const std::string words = name_words(name);
            // A name made of nothing but signs has no words to be found by and is left out. The
            // others are filed by their words but stored as written, for display.
            if (!words.empty()) {
                by_name_.add(words, brand_index);
                longest_name_words_ = std::max(longest_name_words_, word_count(words));
                names_.push_back({static_cast<std::uint32_t>(text_.size()),
                                  static_cast<std::uint32_t>(name.size())});
                text_ += name;
                ++kept.name_count;
            }
        }
        brands_.push_back(kept);
    }
    // A closing entry, so that the last brand's range has an end and main_domain() may read the
    // entry at brand + 1.
    first_domain_of_brand_.push_back(static_cast<std::uint32_t>(domains_.size()));
    // Domains and names refer to this text by offset, not by pointer, so it may move in memory
    // while it grows or shrinks.
    text_.shrink_to_fit();
    domains_.shrink_to_fit();
    brands_.shrink_to_fit();
    names_.shrink_to_fit();
    by_domain_.finish();
    by_label_.finish();
    by_skeleton_.finish();
    by_deletion_.finish();
    by_name_.finish();
}

// The index is not checked and must be below domain_count(). For "poste.it" the stored lengths are
// 8 and 5: the label is the first 5 characters and the suffix starts at 6, past the dot. The views
// last as long as the index's text.
LookalikeIndex::Domain LookalikeIndex::domain(std::uint32_t index) const {
    const StoredDomain& stored = domains_[index];
    const std::string_view name = std::string_view(text_).substr(stored.offset, stored.length);
    return {name, name.substr(0, stored.label_length), name.substr(stored.label_length + 1u),
            stored.brand};
}

std::string_view LookalikeIndex::main_domain(std::uint32_t brand) const {
    const std::uint32_t first = first_domain_of_brand_[brand];
    // Empty for a brand none of whose domains was kept, where both bounds are equal.
    return first < first_domain_of_brand_[brand + 1] ? domain(first).name : std::string_view{};
}

bool LookalikeIndex::is_own_domain(std::uint32_t brand, std::string_view registrable) const {
    const std::optional<std::uint32_t> found = find_domain(registrable);
    return found && domains_[*found].brand == brand;
}

std::string_view LookalikeIndex::stored(StoredText text) const {
    return std::string_view(text_).substr(text.offset, text.length);
}

std::vector<std::string_view> LookalikeIndex::names(std::uint32_t brand) const {
    std::vector<std::string_view> found;
    const StoredBrand& stored_brand = brands_[brand];
    for (std::uint32_t i = 0; i < stored_brand.name_count; ++i) {
        found.push_back(stored(names_[stored_brand.first_name + i]));
    }
    return found;
}

std::optional<std::uint32_t> LookalikeIndex::find_domain(std::string_view registrable) const {
    std::optional<std::uint32_t> found;
    by_domain_.for_each(registrable, [&](std::uint32_t index) {
        // The full text is compared to rule out a hash collision. Names are unique in the index,
        // so at most one can match.
        if (index < domains_.size() && domain(index).name == registrable) {
            found = index;
        }
    });
    return found;
}

void LookalikeIndex::for_each_with_label(std::string_view label,
                                         const std::function<void(std::uint32_t)>& use) const {
    by_label_.for_each(label, [&](std::uint32_t index) {
        if (domain(index).label == label) {
            use(index);
        }
    });
}

void LookalikeIndex::for_each_with_skeleton(std::string_view skeleton,
                                            const std::function<void(std::uint32_t)>& use) const {
    // Passed on unconfirmed, since the skeletons themselves are not stored; the caller must
    // compare them.
    by_skeleton_.for_each(skeleton, use);
}

void LookalikeIndex::for_each_typo_neighbour(std::string_view label,
                                             const std::function<void(std::uint32_t)>& use) const {
    std::vector<std::uint32_t> seen;
    for_each_deletion(label, [&](std::string_view form) {
        by_deletion_.for_each(form, [&](std::uint32_t index) {
            // One domain can share several forms with the label, and is handed over only the first
            // time.
            if (std::ranges::find(seen, index) == seen.end()) {
                seen.push_back(index);
                use(index);
            }
        });
    });
}

void LookalikeIndex::for_each_brand_named(std::string_view words,
                                          const std::function<void(std::uint32_t)>& use) const {
    by_name_.for_each(words, [&](std::uint32_t brand) {
        // The stored names keep their original spelling, so they are normalised again for the
        // comparison; `words` must already be in that form.
        if (std::ranges::any_of(names(brand),
                                [&](std::string_view name) { return name_words(name) == words; })) {
            use(brand);
        }
    });
}

std::size_t LookalikeIndex::memory_bytes() const {
    // Counts capacities, not sizes, because reserved room takes memory too.
    std::size_t bytes =
        sizeof(*this) + text_.capacity() + domains_.capacity() * sizeof(StoredDomain) +
        first_domain_of_brand_.capacity() * sizeof(std::uint32_t) + by_domain_.memory_bytes() +
        by_label_.memory_bytes() + by_skeleton_.memory_bytes() + by_deletion_.memory_bytes() +
        by_name_.memory_bytes();
    return bytes + brands_.capacity() * sizeof(StoredBrand) +
           names_.capacity() * sizeof(StoredText);
}

}  // namespace tavrion::scanner

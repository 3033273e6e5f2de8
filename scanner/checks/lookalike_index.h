#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/checks/protected_domains.h"

// The protected domains laid out for the look-alike check: built once from
// the brands, then read by every scan at the same time. Keys are kept as
// 40-bit hashes beside the one copy of each text, so that ten thousand
// domains cost a few hundred kilobytes.
namespace tavrion::scanner {

class LookalikeIndex {
  public:
    struct Domain {
        std::string_view name;    // "poste.it"
        std::string_view label;   // "poste"
        std::string_view suffix;  // "it"
        std::uint32_t brand;
    };

    explicit LookalikeIndex(const ProtectedBrands& brands);

    std::size_t domain_count() const { return domains_.size(); }
    Domain domain(std::uint32_t index) const;
    std::size_t brand_count() const { return brands_.size(); }
    bool is_generic_name(std::uint32_t brand) const { return brands_[brand].generic_name; }
    bool is_payment_provider(std::uint32_t brand) const { return brands_[brand].payment_provider; }
    // The brand's display names, as the list writes them.
    std::vector<std::string_view> names(std::uint32_t brand) const;
    // The brand's main domain, its first.
    std::string_view main_domain(std::uint32_t brand) const;
    // True when the registrable domain is one of the brand's own.
    bool is_own_domain(std::uint32_t brand, std::string_view registrable) const;

    // The protected domain of that exact registrable name.
    std::optional<std::uint32_t> find_domain(std::string_view registrable) const;
    // Every protected domain with that label, under whichever suffix.
    void for_each_with_label(std::string_view label,
                             const std::function<void(std::uint32_t)>& use) const;
    // Every protected domain whose label has that UTS #39 skeleton.
    void for_each_with_skeleton(std::string_view skeleton,
                                const std::function<void(std::uint32_t)>& use) const;
    // Every protected domain whose label may be one slip away from `label`;
    // the caller confirms each with typo_between.
    void for_each_typo_neighbour(std::string_view label,
                                 const std::function<void(std::uint32_t)>& use) const;
    // Every brand one of whose display names is exactly these words (lower
    // case, words separated by one blank).
    void for_each_brand_named(std::string_view words,
                              const std::function<void(std::uint32_t)>& use) const;
    // The most words any display name has.
    std::size_t longest_name_words() const { return longest_name_words_; }

    // The memory the index holds, its brands included.
    std::size_t memory_bytes() const;

  private:
    // Sorted 64-bit words: a key's 40-bit hash above a 24-bit value.
    class HashTable {
      public:
        void add(std::string_view key, std::uint32_t value);
        void finish();
        void for_each(std::string_view key, const std::function<void(std::uint32_t)>& use) const;
        std::size_t memory_bytes() const { return slots_.capacity() * sizeof(std::uint64_t); }

      private:
        std::vector<std::uint64_t> slots_;
    };

    struct StoredDomain {
        std::uint32_t offset;
        std::uint8_t length;
        std::uint8_t label_length;
        std::uint32_t brand;
    };

    struct StoredText {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct StoredBrand {
        std::uint32_t first_name;
        std::uint16_t name_count;
        bool payment_provider;
        bool generic_name;
    };

    std::string_view stored(StoredText text) const;

    std::vector<StoredBrand> brands_;
    std::vector<StoredText> names_;
    std::string text_;  // every domain's name and display name, one after another
    std::vector<StoredDomain> domains_;
    std::vector<std::uint32_t> first_domain_of_brand_;
    HashTable by_domain_;
    HashTable by_label_;
    HashTable by_skeleton_;
    HashTable by_deletion_;
    HashTable by_name_;
    std::size_t longest_name_words_ = 0;
};

// A display name or a text of a page as the name look-up compares it: lower
// case, every run of characters other than letters and digits one blank, no
// blank at either end ("Disney+" gives "disney", "Booking.com" "booking com").
std::string name_words(std::string_view text);

}  // namespace tavrion::scanner

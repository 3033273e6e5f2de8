#pragma once

#include <cstddef>
#include <string>

namespace tavrion::storage::testing {

// As many domains as a large real blacklist holds: about 21.7 MB as a
// document, above the 16 MiB that bounds the settings.
inline constexpr std::size_t kLargeBlacklistEntries = 700'000;

// The domain at `index` of the large blacklist.
inline std::string large_blacklist_entry(std::size_t index) {
    return "blocked-site-" + std::to_string(index) + ".example";
}

// The document text of a blacklist of `entries` distinct domains, written as
// the suite writes it; built as text, since building the value in a test
// program that is not optimised takes seconds.
inline std::string large_blacklist_text(std::size_t entries = kLargeBlacklistEntries) {
    std::string text = "[";
    for (std::size_t i = 0; i < entries; ++i) {
        text += i == 0 ? "\n    \"" : ",\n    \"";
        text += large_blacklist_entry(i);
        text += '"';
    }
    text += entries == 0 ? "]" : "\n]";
    return text;
}

}  // namespace tavrion::storage::testing

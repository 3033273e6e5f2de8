// The line rules of the threat-intelligence feeds on arbitrary feed texts.
// Every entry is read whole, so that a view into freed or foreign memory shows
// up under AddressSanitizer.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "scanner/feeds/feed_lines.h"
#include "text/unicode_text.h"

namespace {

using namespace tavrion;

// The entries' total size, counted by copying every one of them.
std::size_t bytes_read(const scanner::FeedEntries& entries) {
    std::size_t total = 0;
    for (const std::string_view entry : entries.entries()) {
        total += std::string(entry).size();
    }
    return total;
}

void check_lines(std::string_view text) {
    std::size_t characters = 0;
    std::size_t lines = 0;
    scanner::for_each_line(text, [&](std::string_view line) {
        fuzz::require(line.find_first_of("\r\n") == std::string_view::npos,
                      "a line holds no break");
        characters += line.size();
        ++lines;
    });
    const auto breaks = static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return c == '\r' || c == '\n'; }));
    fuzz::require(characters + breaks == text.size(), "every character but a break is in a line");
    fuzz::require(lines <= breaks + 1, "each break starts at most one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    check_lines(text);

    const scanner::FeedEntries listed = scanner::listed_lines(text);
    fuzz::require(bytes_read(listed) == listed.characters(), "listed entries are counted");
    for (const std::string_view entry : listed.entries()) {
        fuzz::require(text::trim_white_space(entry) == entry, "listed entries are trimmed");
    }

    const scanner::FeedEntries blocked = scanner::blocklist_lines(text);
    fuzz::require(bytes_read(blocked) == blocked.characters(), "blocklist entries are counted");
    for (const std::string_view entry : blocked.entries()) {
        fuzz::require(text::to_lower(entry) == entry, "blocklist entries are in lower case");
    }

    const scanner::FeedEntries urls = scanner::csv_url_column(text);
    fuzz::require(bytes_read(urls) == urls.characters(), "URL entries are counted");
    for (const std::string_view entry : urls.entries()) {
        fuzz::require(!entry.empty(), "rows without a URL give nothing");
    }
    return 0;
}

#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The line rules of the threat-intelligence feeds: which lines of a feed's
// text become entries of a set, and how.
namespace tavrion::scanner {

// The entries one feed gave, in feed order, duplicates included. An entry is
// a view into the feed's text when it is part of a line, and into a text of
// its own when the rules rewrote it, so the feed's text must outlive them.
class FeedEntries {
  public:
    void add_view(std::string_view entry);
    void add_rewritten(std::string_view entry) { add_view(keep(entry)); }

    // A copy of `text`, or of its lower-case form, held as long as the
    // entries are: for rewriting a line before it becomes an entry.
    std::string_view keep(std::string_view text);
    std::string_view keep_lower_case(std::string_view text);

    const std::vector<std::string_view>& entries() const { return entries_; }
    std::size_t characters() const { return characters_; }

  private:
    // Copies go into chunks that are never reallocated, so that the views
    // stay valid without one allocation per rewritten line.
    char* room_for(std::size_t bytes);

    std::vector<std::string_view> entries_;
    std::deque<std::string> chunks_;
    std::size_t characters_ = 0;
};

// Calls take(line) for each line of `text`, split at LF, CR LF and CR; the
// breaks are not part of the lines, and a break at the end starts no line.
template <typename Take>
void for_each_line(std::string_view text, Take&& take) {
    // A plain loop: find_first_of with two characters searches the set once
    // per byte, which made it the largest cost of reading a feed.
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        take(std::string_view(data + start, end - start));
        if (end == size) {
            return;
        }
        start = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
    }
}

// The malware-URL and phishing-domain lists: a line that is empty or begins
// with "#", as received, is skipped; any other line is an entry without its
// surrounding white space, letter case unchanged. So a line of blanks gives
// the empty entry and an indented comment is an entry.
FeedEntries listed_lines(std::string_view text);

// The piracy blocklists, plain or hosts-style: each line without its
// surrounding white space and in lower case; empty lines and "#" comments are
// skipped; a line beginning with "0.0.0.0 " (or else "127.0.0.1 ") loses
// every occurrence of that address and its blank.
FeedEntries blocklist_lines(std::string_view text);

// URLhaus's CSV export: the "url" column of every data row. The column is
// found from a header, either the "# id,dateadded,url,..." comment or a first
// row naming "url", else it is the third, as in URLhaus's classic layout.
// Fields may be double-quoted, with "" for a quote inside; rows without a URL
// give nothing.
FeedEntries csv_url_column(std::string_view text);

}  // namespace tavrion::scanner

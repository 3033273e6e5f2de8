/*
 * Turns the text of a feed into entries, with one function for each kind of feed: plain lists,
 * blocklists and CSV. Each walks the text with for_each_line and fills a FeedEntries, which takes
 * a view where an entry is a piece of a line and a copy in its own chunks where the entry had to
 * be rewritten. The caller must keep the feed's text alive and unchanged while it uses the result.
 */
#include "scanner/feeds/feed_lines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "text/ascii_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

// Hosts-style prefixes of DNS blocklists, in the order they are tested.
constexpr std::array<std::string_view, 2> kHostsPrefixes{"0.0.0.0 ", "127.0.0.1 "};

constexpr std::string_view kUrlColumn = "url";
// URLhaus's classic layout: id, dateadded, url, url_status, ...
constexpr std::size_t kClassicUrlColumn = 2;

// Room for many rewritten lines in one allocation; a longer text gets a chunk of its own size.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

// A byte of 0x80 or above counts as well, since only the Unicode look-up can tell whether it has a
// lower-case form. False lets the caller use the line without a copy.
bool needs_lower_casing(std::string_view line) {
    return std::ranges::any_of(line, [](char c) {
        return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
}

bool is_ascii(std::string_view text) {
    return std::ranges::none_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Printable ASCII or a control character that is not white space.
bool ends_nothing_to_trim(char c) {
    // Tab to carriage return is one unbroken range of ASCII white space. Bytes of 0x80 and above
    // fail because they may belong to a Unicode space.
    return static_cast<unsigned char>(c) < 0x80 && c != ' ' && (c < '\t' || c > '\r');
}

// The line without surrounding white space; most feed lines have none, and
// they skip the Unicode look-ups.
std::string_view trimmed(std::string_view line) {
    if (!line.empty() && ends_nothing_to_trim(line.front()) && ends_nothing_to_trim(line.back())) {
        return line;
    }
    return text::trim_white_space(line);
}

std::string without_every(std::string_view line, std::string_view part) {
    std::string out;
    out.reserve(line.size());
    std::size_t start = 0;
    for (std::size_t found = line.find(part); found != std::string_view::npos;
         found = line.find(part, start)) {
        out.append(line.substr(start, found - start));
        start = found + part.size();
    }
    out.append(line.substr(start));
    return out;
}

// One line of a blocklist, already trimmed and lower-cased, either part of the
// feed or kept by `entries`.
void add_blocklist_entry(std::string_view line, FeedEntries& entries) {
    if (line.empty() || line.front() == '#') {
        return;
    }
    for (const std::string_view prefix : kHostsPrefixes) {
        if (!line.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = line.substr(prefix.size());
        if (rest.find(prefix) != std::string_view::npos) {
            entries.add_rewritten(without_every(line, prefix));
        } else {
            entries.add_view(rest);  // the usual hosts line: no copy
        }
        return;
    }
    entries.add_view(line);
}

// The fields of one CSV row: separated by commas, each possibly enclosed in
// double quotes with "" standing for one quote.
std::vector<std::string> csv_fields(std::string_view row) {
    // Starts with one field so that back() is valid at once; an empty row therefore gives one
    // empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < row.size() && row[i + 1] == '"') {
                // A doubled quote stays inside the field, and the second one is stepped over:
                // "a,""b""" in quotes is read as a,"b".
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Compares whole names, so "url_status" does not match. The first match wins, and letter case and
// surrounding white space do not count.
std::optional<std::size_t> url_column_of(const std::vector<std::string>& names) {
    for (std::size_t column = 0; column < names.size(); ++column) {
        if (text::to_lower_ascii(text::trim_white_space(names[column])) == kUrlColumn) {
            return column;
        }
    }
    return std::nullopt;
}

}  // namespace

void FeedEntries::add_view(std::string_view entry) {
    entries_.push_back(entry);
    characters_ += entry.size();
}

std::string_view FeedEntries::keep(std::string_view text) {
    char* const copy = room_for(text.size());
    std::ranges::copy(text, copy);
    return {copy, text.size()};
}

std::string_view FeedEntries::keep_lower_case(std::string_view text) {
    if (!is_ascii(text)) {
        // Lower-casing outside ASCII can change the length in bytes, so the result is built first
        // and its size taken from that. ASCII keeps its length and is written straight into the
        // chunk.
        return keep(text::to_lower(text));
    }
    char* const copy = room_for(text.size());
    std::ranges::transform(text, copy, text::lower_ascii);
    return {copy, text.size()};
}

char* FeedEntries::room_for(std::size_t bytes) {
    // Whatever room is left in the old chunk is given up. Adding to the deque's end leaves the
    // earlier strings where they are, so views into them stay valid.
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < bytes) {
        chunks_.emplace_back().reserve(std::max(bytes, kChunkBytes));
    }
    std::string& chunk = chunks_.back();
    const std::size_t start = chunk.size();
    chunk.resize(start + bytes);  // within the capacity: the chunk never moves
    return chunk.data() + start;
}

FeedEntries listed_lines(std::string_view text) {
    FeedEntries entries;
    for_each_line(text, [&entries](std::string_view line) {
        if (!line.empty() && line.front() != '#') {
            entries.add_view(trimmed(line));
        }
    });
    return entries;
}

FeedEntries blocklist_lines(std::string_view text) {
    FeedEntries entries;
    for_each_line(text, [&entries](std::string_view line) {
        line = trimmed(line);
        add_blocklist_entry(needs_lower_casing(line) ? entries.keep_lower_case(line) : line,
                            entries);
    });
    return entries;
}

FeedEntries csv_url_column(std::string_view text) {
    FeedEntries entries;
    std::optional<std::size_t> url_column;
    bool first_row = true;
    for_each_line(text, [&](std::string_view line) {
        line = text::trim_white_space(line);
        if (line.empty()) {
            return;
        }
        if (line.front() == '#') {
            // The first comment naming "url" settles the column; a comment without it, such as a
            // banner, leaves the search open.
            if (!url_column) {
                url_column = url_column_of(csv_fields(line.substr(1)));
            }
            return;
        }
        std::vector<std::string> fields = csv_fields(line);
        // The exchange comes first so that the flag drops on the first row even when a comment
        // already gave the column. A first row without the name "url" goes on as data.
        if (std::exchange(first_row, false) && !url_column) {
            url_column = url_column_of(fields);
            if (url_column) {
                return;  // a header row
            }
        }
        const std::size_t column = url_column.value_or(kClassicUrlColumn);
        if (column < fields.size()) {
            const std::string_view url = text::trim_white_space(fields[column]);
            if (!url.empty()) {
                // Copied because `fields` ends with this row, and a view into it would dangle.
                entries.add_rewritten(url);
            }
        }
    });
    return entries;
}

}  // namespace tavrion::scanner

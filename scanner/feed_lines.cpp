#include "scanner/feed_lines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "text/unicode_text.h"

namespace tavrion::scanner {
namespace {

// Hosts-style prefixes of DNS blocklists, in the order they are tested.
constexpr std::array<std::string_view, 2> kHostsPrefixes{"0.0.0.0 ", "127.0.0.1 "};

constexpr std::string_view kUrlColumn = "url";
// URLhaus's classic layout: id, dateadded, url, url_status, ...
constexpr std::size_t kClassicUrlColumn = 2;

bool needs_lower_casing(std::string_view line) {
    return std::ranges::any_of(line, [](char c) {
        return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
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

// One line of a blocklist, already trimmed and lower-cased. `owner` holds the
// line when lower-casing had to rewrite it; otherwise it is part of the feed.
void add_blocklist_entry(std::string_view line, std::string* owner, FeedEntries& entries) {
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
        } else if (owner != nullptr) {
            entries.add_rewritten(std::string(rest));
        } else {
            entries.add_view(rest);  // the usual hosts line: no copy
        }
        return;
    }
    if (owner != nullptr) {
        entries.add_rewritten(std::move(*owner));
    } else {
        entries.add_view(line);
    }
}

// The fields of one CSV row: separated by commas, each possibly enclosed in
// double quotes with "" standing for one quote.
std::vector<std::string> csv_fields(std::string_view row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < row.size() && row[i + 1] == '"') {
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

void FeedEntries::add_rewritten(std::string entry) {
    add_view(rewritten_.emplace_back(std::move(entry)));
}

FeedEntries listed_lines(std::string_view text) {
    FeedEntries entries;
    for_each_line(text, [&entries](std::string_view line) {
        if (!line.empty() && line.front() != '#') {
            entries.add_view(text::trim_white_space(line));
        }
    });
    return entries;
}

FeedEntries blocklist_lines(std::string_view text) {
    FeedEntries entries;
    for_each_line(text, [&entries](std::string_view line) {
        line = text::trim_white_space(line);
        if (!needs_lower_casing(line)) {
            add_blocklist_entry(line, nullptr, entries);
            return;
        }
        std::string lowered = text::to_lower(line);
        add_blocklist_entry(lowered, &lowered, entries);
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
            if (!url_column) {
                url_column = url_column_of(csv_fields(line.substr(1)));
            }
            return;
        }
        std::vector<std::string> fields = csv_fields(line);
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
                entries.add_rewritten(std::string(url));
            }
        }
    });
    return entries;
}

}  // namespace tavrion::scanner

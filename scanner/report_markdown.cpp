#include "scanner/report_markdown.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace tavrion::scanner {
namespace {

constexpr std::string_view kListMarker = "- ";
constexpr std::string_view kThematicBreak = "---";
// A backslash before a line break is Markdown's hard line break.
constexpr std::string_view kHardBreak = "\\";
// Kept unescaped: the bold runs of the report's own texts.
constexpr char kEmphasis = '*';

enum class LineKind { blank, rule, item, text };

std::vector<std::string_view> split_lines(std::string_view report) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = report.find('\n');
        lines.push_back(report.substr(0, end));
        if (end == std::string_view::npos) {
            return lines;
        }
        report.remove_prefix(end + 1);
    }
}

bool is_rule(std::string_view line) {
    return !line.empty() && std::ranges::all_of(line, [](char c) { return c == '='; });
}

LineKind kind_of(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
        return LineKind::blank;
    }
    if (is_rule(line)) {
        return LineKind::rule;
    }
    return line.starts_with(kListMarker) ? LineKind::item : LineKind::text;
}

std::string escaped(std::string_view text) {
    std::string markdown;
    markdown.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c != kEmphasis && std::ispunct(static_cast<unsigned char>(c)) != 0) {
            markdown += '\\';
        }
        markdown += c;
    }
    return markdown;
}

}  // namespace

std::string report_markdown(std::string_view report) {
    const std::vector<std::string_view> lines = split_lines(report);
    std::string markdown;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        const LineKind kind = kind_of(line);
        const LineKind next =
            index + 1 < lines.size() ? kind_of(lines[index + 1]) : LineKind::blank;
        switch (kind) {
            case LineKind::blank:
                break;
            case LineKind::rule:
                // The rule under the first line makes it the title; any
                // other stands alone between blank lines.
                markdown += index == 1 && kind_of(lines[0]) == LineKind::text
                                ? std::string(line)
                                : "\n" + std::string(kThematicBreak) + "\n";
                break;
            case LineKind::item:
                markdown += kListMarker;
                markdown += escaped(line.substr(kListMarker.size()));
                break;
            case LineKind::text:
                markdown += escaped(line);
                // A text line followed by another keeps its own line.
                if (next == LineKind::text) {
                    markdown += kHardBreak;
                }
                break;
        }
        if (index + 1 < lines.size()) {
            markdown += '\n';
        }
        // A list ends before the line that follows it.
        if (kind == LineKind::item && next == LineKind::text) {
            markdown += '\n';
        }
    }
    return markdown;
}

}  // namespace tavrion::scanner

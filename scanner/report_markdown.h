#pragma once

#include <string>
#include <string_view>

// The verdict report as the window renders it. The report is written as
// lines: a title underlined with "=", paragraphs, "- " factor lines and a
// closing "=" rule before the conclusion. Read as Markdown verbatim, its
// single line breaks would merge lines into paragraphs, and the closing rule
// would run into the last factor line. This gives the same text in Markdown
// that shows each line as written.
namespace tavrion::scanner {

// The report's lines with: the title as a heading, later "=" rules as
// thematic breaks, "- " lines as list items, each other line kept on a line
// of its own, and every punctuation character a backslash escape except the
// "*" of the report's bold runs, so that an address quoted in the report
// (typed by the user or taken from an e-mail) can form no link, code span or
// block of its own.
std::string report_markdown(std::string_view report);

}  // namespace tavrion::scanner

#pragma once

#include <string>
#include <string_view>

// Text on its way to a terminal, a log line or a tooltip. URLs, host names,
// server banners, certificate issuers and page texts come from outside; a
// control character among them could move the cursor, rewrite or forge
// earlier lines, retitle the window, or reverse what follows it on screen.
namespace tavrion::text {

// Every control character but the line break and the tab is written as a
// visible escape instead: C0 and DEL ("\x1b", "\x7f"), C1 both UTF-8 encoded
// ("\u009b") and as a raw byte outside any UTF-8 sequence ("\x9b", which an
// 8-bit terminal takes for CSI), and the bidirectional embeddings, overrides
// and isolates U+202A to U+202E and U+2066 to U+2069 ("\u202e").
std::string terminal_safe(std::string_view text);

// Text that must keep to its one line, such as a URL in the summary or an
// item of a tooltip: the line break and the tab are escaped too ("\x0a",
// "\x09"), so that a URL cannot print lines of its own.
std::string one_line(std::string_view text);

// A log message: one_line, except that the line breaks at its start and end,
// which space the log, stay. A line break inside comes from outside text and
// would start a forged line.
std::string log_line(std::string_view message);

}  // namespace tavrion::text

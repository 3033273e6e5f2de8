#pragma once

#include <string>
#include <string_view>

namespace tavrion::scanner::cli {

// Text on its way to a terminal. URLs, host names and server banners come from
// outside; a control character among them could move the cursor, rewrite
// earlier lines or retitle the window. Every control character but the line
// break and the tab (C0, DEL and, UTF-8 encoded, C1) is written as a visible
// escape instead: "\x1b", "\x7f", "\u009b".
std::string terminal_safe(std::string_view text);

// Text that must keep to its one line, such as a URL in the summary: the line
// break and the tab are escaped too ("\x0a", "\x09"), so that a URL cannot
// print lines of its own.
std::string one_line(std::string_view text);

}  // namespace tavrion::scanner::cli

#pragma once

#include <istream>
#include <string>
#include <variant>
#include <vector>

// The command line of tavrion_scan.
namespace tavrion::scanner::cli {

struct ScanCommand {
    bool json = false;              // one JSON object per line instead of the summary
    bool no_feeds = false;          // skip the feed sync
    bool offline = false;           // the feed sync reads the cached copies only
    bool refresh_feeds = false;     // the feed sync downloads every feed, whatever its age
    int jobs = 1;                   // scans run at the same time
    std::vector<std::string> urls;  // trimmed, in the order given
};

struct HelpRequest {};

// What is wrong, for standard error; the program then ends with status 2.
struct UsageError {
    std::string message;
};

using ParsedCommand = std::variant<ScanCommand, HelpRequest, UsageError>;

// `arguments` without the program name. The argument "-" stands for the
// lines of `input`, one URL per line; blank lines there are skipped.
ParsedCommand parse_command_line(const std::vector<std::string>& arguments, std::istream& input);

std::string usage_text();

}  // namespace tavrion::scanner::cli

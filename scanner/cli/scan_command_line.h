#pragma once

#include <cstddef>
#include <optional>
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
    bool quiet = false;             // no log lines on standard error, results only
    bool no_allowlist = false;      // scan as if there were no allowlist document
    int jobs = 1;                   // scans run at the same time
    std::vector<std::string> urls;  // the URL arguments, trimmed, in the order given
    // With "-": the lines of standard input come before urls[*input_at].
    std::optional<std::size_t> input_at;
    // --eml: the e-mail messages whose links are scanned instead of URLs, in
    // the order given; "-" is standard input.
    std::vector<std::string> messages;
};

struct HelpRequest {};
struct VersionRequest {};

// What is wrong, in one line; the program then ends with status 2.
struct UsageError {
    std::string message;
};

using ParsedCommand = std::variant<ScanCommand, HelpRequest, VersionRequest, UsageError>;

// `arguments` without the program name. The argument "-" stands for the
// lines of standard input, which the caller reads as they arrive. --help and
// --version win over everything else, as in every program of the suite.
ParsedCommand parse_command_line(const std::vector<std::string>& arguments);

std::string usage_text();

// What standard error shows for a usage error, as GNU tools do: the program's
// name and the problem on one line, then where the help is.
std::string usage_error_text(const UsageError& error);

// The usage error of a command whose only source, standard input, held no URL.
UsageError no_url_on_input();

}  // namespace tavrion::scanner::cli

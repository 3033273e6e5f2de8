#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The URLs of one tavrion_scan run: the arguments, and in the place of "-"
// the lines of standard input, read as they arrive.
namespace tavrion::scanner::cli {

// A line of standard input longer than this is never held whole: it gives one
// rejected entry and the run goes on.
inline constexpr std::size_t kLongestInputLine = std::size_t{64} << 10;

// Why an entry is not scanned.
enum class NotAnAddress {
    none,          // it is one: scan it
    too_long,      // a line over kLongestInputLine; `url` holds its first part
    blank_inside,  // "https://a example/": a blank inside the address
    no_host,       // "https://", "/path": nothing names the site
};

// One entry to scan, or one that cannot be.
struct InputUrl {
    std::string url;       // trimmed
    std::size_t line = 0;  // its line of standard input, counting from 1; 0 for an argument
    NotAnAddress problem = NotAnAddress::none;
};

// The URL without the blanks around it.
std::string trimmed_url(std::string_view text);

// Whether a trimmed entry can be an address at all; none for an empty text,
// which the caller never gives.
NotAnAddress address_problem(std::string_view url);

class UrlInput {
  public:
    // `input_at` is where the lines of `input` go among `arguments`; none
    // when the command did not name standard input.
    UrlInput(std::vector<std::string> arguments, std::optional<std::size_t> input_at,
             std::istream& input);

    // The next entry in order, waiting for standard input's next line where
    // needed; none once all are given out.
    std::optional<InputUrl> next();

  private:
    // The next line of standard input that is neither blank nor a comment
    // ("#" first).
    std::optional<InputUrl> next_line();

    std::vector<std::string> arguments_;
    std::size_t next_argument_ = 0;
    std::optional<std::size_t> input_at_;
    std::istream& input_;
    bool input_ended_ = false;
    std::size_t line_ = 0;
};

}  // namespace tavrion::scanner::cli

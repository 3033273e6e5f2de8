#include "scanner/cli/url_input.h"

#include <streambuf>
#include <utility>

#include "net/url_parts.h"
#include "text/ascii_text.h"

namespace tavrion::scanner::cli {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

// The host the probe would ask for: the address's own, or that of the
// "https://" candidate when it names no scheme.
std::string_view probed_host(std::string_view url, std::string& location) {
    location = net::network_location(net::leading_scheme(url) ? std::string(url)
                                                              : "https://" + std::string(url));
    return net::split_authority(location).host;
}

}  // namespace

NotAnAddress address_problem(std::string_view url) {
    if (url.find_first_of(kBlanks) != std::string_view::npos) {
        return NotAnAddress::blank_inside;
    }
    std::string location;
    if (probed_host(url, location).empty()) {
        return NotAnAddress::no_host;
    }
    return NotAnAddress::none;
}

std::string trimmed_url(std::string_view text) {
    return std::string(text::trim_ascii(text, kBlanks));
}

UrlInput::UrlInput(std::vector<std::string> arguments, std::optional<std::size_t> input_at,
                   std::istream& input)
    : arguments_(std::move(arguments)), input_at_(input_at), input_(input) {}

std::optional<InputUrl> UrlInput::next() {
    if (input_at_ && next_argument_ == *input_at_ && !input_ended_) {
        if (std::optional<InputUrl> line = next_line()) {
            return line;
        }
        input_ended_ = true;
    }
    if (next_argument_ < arguments_.size()) {
        std::string url = arguments_[next_argument_++];
        const NotAnAddress problem = address_problem(url);
        return InputUrl{.url = std::move(url), .line = 0, .problem = problem};
    }
    return std::nullopt;
}

std::optional<InputUrl> UrlInput::next_line() {
    std::streambuf& stream = *input_.rdbuf();
    for (;;) {
        std::string text;
        bool too_long = false;
        int character = stream.sbumpc();
        if (character == std::char_traits<char>::eof()) {
            return std::nullopt;
        }
        for (; character != std::char_traits<char>::eof() && character != '\n';
             character = stream.sbumpc()) {
            if (text.size() < kLongestInputLine) {
                text.push_back(static_cast<char>(character));
            } else {
                too_long = true;
            }
        }
        ++line_;
        if (too_long) {
            return InputUrl{
                .url = std::move(text), .line = line_, .problem = NotAnAddress::too_long};
        }
        if (std::string url = trimmed_url(text); !url.empty() && !url.starts_with('#')) {
            const NotAnAddress problem = address_problem(url);
            return InputUrl{.url = std::move(url), .line = line_, .problem = problem};
        }
    }
}

}  // namespace tavrion::scanner::cli

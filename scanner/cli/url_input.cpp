#include "scanner/cli/url_input.h"

#include <streambuf>
#include <utility>

#include "text/ascii_text.h"

namespace tavrion::scanner::cli {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

}  // namespace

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
        return InputUrl{.url = arguments_[next_argument_++], .line = 0, .too_long = false};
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
            return InputUrl{.url = {}, .line = line_, .too_long = true};
        }
        if (std::string url = trimmed_url(text); !url.empty()) {
            return InputUrl{.url = std::move(url), .line = line_, .too_long = false};
        }
    }
}

}  // namespace tavrion::scanner::cli

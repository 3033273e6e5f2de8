#include "text/html_text_runs.h"

#include <algorithm>
#include <array>

#include "text/ascii_text.h"

namespace tavrion::text {
namespace {

// Runs this short are copied as they are: cutting them saves the parser
// nothing worth the bookkeeping.
constexpr std::size_t kLongestUncut = 16;
// The blanks a cut run keeps before its first other character: the parser
// drops one line break after <pre>, <listing> and <textarea>, and a second
// blank is still a character of its own.
constexpr std::size_t kKeptBlanks = 4;

// Start tags after which the tokenizer reads raw text up to the matching end
// tag, wherever in the tree they stand outside the contexts below.
constexpr std::array<std::string_view, 7> kRawTextTags = {"title",  "textarea", "style",   "xmp",
                                                          "iframe", "noembed",  "noframes"};
constexpr std::string_view kScriptTag = "script";
constexpr std::string_view kScriptEscape = "<!--";
// Start tags after which what is prose and what is markup depends on the
// tree itself (foreign content and its CDATA sections, tags a select or a
// frameset ignores, template contents, script settings): the rest of the
// text is copied whole.
constexpr std::array<std::string_view, 7> kUnforeseeableTags = {
    "select", "svg", "math", "template", "noscript", "frameset", "plaintext"};
constexpr std::string_view kCommentOpen = "--";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_reference_character(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '#' || c == ';';
}

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::ranges::any_of(names, [name](std::string_view known) { return name == known; });
}

class Shortener {
  public:
    Shortener(std::string_view html, std::string_view whole_after_tag, std::size_t whole_budget,
              const std::vector<bool>& whole)
        : in_(html), window_tag_(whole_after_tag), window_budget_(whole_budget), whole_(whole) {}

    ShortenedHtml shorten() {
        result_.html.reserve(in_.size());
        while (at_ < in_.size()) {
            const std::size_t next = next_special(at_);
            copy_prose(at_, next);
            at_ = next;
            if (at_ == in_.size()) {
                break;
            }
            const char c = in_[at_];
            if (c == '<') {
                if (!copy_markup()) {
                    copy(in_.size());
                    break;
                }
            } else if (c == '&') {
                std::size_t end = at_ + 1;
                while (end < in_.size() && is_reference_character(in_[end])) {
                    ++end;
                }
                copy(end);
            } else {
                copy(at_ + 1);
            }
        }
        return std::move(result_);
    }

  private:
    // The next '<', '&' or NUL at or after `from`: each is searched for again
    // only once the last one found is passed, so the whole text is scanned
    // once per byte value.
    std::size_t next_special(std::size_t from) {
        return std::min({next_of('<', next_open_, from), next_of('&', next_reference_, from),
                         next_of('\0', next_nul_, from)});
    }

    std::size_t next_of(char c, std::size_t& found, std::size_t from) const {
        if (found < from || found == kUnknown) {
            found = std::min(in_.find(c, from), in_.size());
        }
        return found;
    }

    void copy(std::size_t end) {
        result_.html.append(in_.substr(at_, end - at_));
        at_ = end;
    }

    void copy_prose(std::size_t from, std::size_t to) {
        const std::size_t length = to - from;
        const bool in_window = window_left_ > 0;
        window_left_ -= std::min(window_left_, length);
        if (length <= kLongestUncut) {
            result_.html.append(in_.substr(from, length));
            return;
        }
        const std::size_t number = result_.runs.size();
        const bool whole = in_window || (number < whole_.size() && whole_[number]);
        TextRun run{result_.html.size(), length, length};
        if (whole) {
            result_.html.append(in_.substr(from, length));
        } else {
            std::size_t first = from;
            while (first < to && is_blank(in_[first])) {
                ++first;
            }
            result_.html.append(in_.substr(from, std::min(first - from, kKeptBlanks)));
            std::size_t end = first < to ? first + 1 : to;
            while (end < to && is_continuation_byte(in_[end])) {
                ++end;
            }
            result_.html.append(in_.substr(first, end - first));
            run.kept = result_.html.size() - run.at;
        }
        result_.runs.push_back(run);
    }

    // Copies the markup at '<' and what the tokenizer reads as raw text after
    // it; false when the rest of the text is to be copied whole.
    bool copy_markup() {
        const std::size_t next = at_ + 1;
        if (next == in_.size()) {
            copy(next);
            return true;
        }
        const char c = in_[next];
        if (is_ascii_letter(c)) {
            return copy_start_tag(next);
        }
        if (c == '/') {
            return copy_end_tag(next + 1);
        }
        if (c == '!') {
            if (in_.substr(next + 1, kCommentOpen.size()) == kCommentOpen) {
                return copy_until(comment_end(next + 1 + kCommentOpen.size()));
            }
            // A doctype, a CDATA section outside foreign content and any other
            // declaration end at the first '>'.
            return copy_until(after('>', next + 1));
        }
        if (c == '?') {
            return copy_until(after('>', next));
        }
        // A '<' that opens nothing is a character of the prose.
        copy(next);
        return true;
    }

    bool copy_start_tag(std::size_t name_start) {
        const std::size_t name_end = tag_name_end(name_start);
        if (!copy_until(tag_end(name_end))) {
            return false;
        }
        const std::string name = lower_name(name_start, name_end);
        if (is_one_of(name, kUnforeseeableTags)) {
            return false;
        }
        if (name == window_tag_) {
            window_left_ = window_budget_;
        }
        if (is_one_of(name, kRawTextTags)) {
            return copy_until(raw_text_end(name));
        }
        if (name == kScriptTag) {
            const std::size_t end = raw_text_end(name);
            if (end == kUnknown || in_.substr(at_, end - at_).find(kScriptEscape) != npos) {
                return false;
            }
            return copy_until(end);
        }
        return true;
    }

    bool copy_end_tag(std::size_t name_start) {
        if (name_start == in_.size()) {
            return false;
        }
        if (in_[name_start] == '>') {
            copy(name_start + 1);
            return true;
        }
        if (!is_ascii_letter(in_[name_start])) {
            return copy_until(after('>', name_start));
        }
        const std::size_t name_end = tag_name_end(name_start);
        if (lower_name(name_start, name_end) == window_tag_) {
            window_left_ = 0;
        }
        return copy_until(tag_end(name_end));
    }

    bool copy_until(std::size_t end) {
        if (end == kUnknown) {
            return false;
        }
        copy(end);
        return true;
    }

    std::size_t after(char c, std::size_t from) const {
        const std::size_t found = in_.find(c, from);
        return found == npos ? kUnknown : found + 1;
    }

    std::string lower_name(std::size_t start, std::size_t end) const {
        std::string name(in_.substr(start, end - start));
        std::ranges::transform(name, name.begin(), lower_ascii);
        return name;
    }

    std::size_t tag_name_end(std::size_t from) const {
        while (from < in_.size() && !is_blank(in_[from]) && in_[from] != '/' && in_[from] != '>') {
            ++from;
        }
        return from;
    }

    // Just past the '>' that ends a tag whose name ends at `from`, read as the
    // tokenizer reads attributes: a '>' inside a quoted value ends nothing.
    std::size_t tag_end(std::size_t from) const {
        enum class State {
            before_name,
            name,
            after_name,
            before_value,
            quoted,
            unquoted,
            after_quoted,
            closing
        };
        State state = State::before_name;
        char quote = '\0';
        for (std::size_t at = from; at < in_.size(); ++at) {
            const char c = in_[at];
            switch (state) {
                case State::before_name:
                case State::after_name:
                    if (c == '>') {
                        return at + 1;
                    }
                    if (c == '/') {
                        state = State::closing;
                    } else if (c == '=' && state == State::after_name) {
                        state = State::before_value;
                    } else if (!is_blank(c)) {
                        state = State::name;
                    }
                    break;
                case State::name:
                    if (c == '>') {
                        return at + 1;
                    }
                    if (c == '/') {
                        state = State::closing;
                    } else if (c == '=') {
                        state = State::before_value;
                    } else if (is_blank(c)) {
                        state = State::after_name;
                    }
                    break;
                case State::before_value:
                    if (c == '>') {
                        return at + 1;
                    }
                    if (c == '"' || c == '\'') {
                        quote = c;
                        state = State::quoted;
                    } else if (!is_blank(c)) {
                        state = State::unquoted;
                    }
                    break;
                case State::quoted:
                    if (c == quote) {
                        state = State::after_quoted;
                    }
                    break;
                case State::unquoted:
                    if (c == '>') {
                        return at + 1;
                    }
                    if (is_blank(c)) {
                        state = State::before_name;
                    }
                    break;
                case State::after_quoted:
                case State::closing:
                    if (c == '>') {
                        return at + 1;
                    }
                    // Anything else starts the next attribute, read again.
                    state = State::before_name;
                    --at;
                    break;
            }
        }
        return kUnknown;
    }

    // Just past the end of a comment whose text starts at `from`, read as the
    // tokenizer reads "-->", "--!>", "<!-->" and "<!--->".
    std::size_t comment_end(std::size_t from) const {
        enum class State { start, start_dash, text, end_dash, end, end_bang };
        State state = State::start;
        for (std::size_t at = from; at < in_.size(); ++at) {
            const char c = in_[at];
            switch (state) {
                case State::start:
                case State::start_dash:
                    if (c == '>') {
                        return at + 1;
                    }
                    state = c != '-'                ? State::text
                            : state == State::start ? State::start_dash
                                                    : State::end;
                    break;
                case State::text:
                    if (c == '-') {
                        state = State::end_dash;
                    }
                    break;
                case State::end_dash:
                    state = c == '-' ? State::end : State::text;
                    break;
                case State::end:
                    if (c == '>') {
                        return at + 1;
                    }
                    state = c == '!' ? State::end_bang : c == '-' ? State::end : State::text;
                    break;
                case State::end_bang:
                    if (c == '>') {
                        return at + 1;
                    }
                    state = c == '-' ? State::end_dash : State::text;
                    break;
            }
        }
        return kUnknown;
    }

    // Where the end tag of the raw-text element `name` starts: "</name"
    // followed by a blank, '/' or '>'.
    std::size_t raw_text_end(std::string_view name) const {
        for (std::size_t at = in_.find("</", at_); at != npos; at = in_.find("</", at + 2)) {
            const std::size_t after_name = at + 2 + name.size();
            if (after_name < in_.size() &&
                equals_lower_ascii(in_.substr(at + 2, name.size()), name) &&
                (is_blank(in_[after_name]) || in_[after_name] == '/' || in_[after_name] == '>')) {
                return at;
            }
        }
        return kUnknown;
    }

    static constexpr std::size_t npos = std::string_view::npos;
    static constexpr std::size_t kUnknown = npos;

    std::string_view in_;
    std::string_view window_tag_;
    std::size_t window_budget_;
    const std::vector<bool>& whole_;
    std::size_t window_left_ = 0;
    std::size_t at_ = 0;
    std::size_t next_open_ = kUnknown;
    std::size_t next_reference_ = kUnknown;
    std::size_t next_nul_ = kUnknown;
    ShortenedHtml result_;
};

}  // namespace

ShortenedHtml shorten_text_runs(std::string_view html, std::string_view whole_after_tag,
                                std::size_t whole_budget, const std::vector<bool>& whole) {
    return Shortener(html, whole_after_tag, whole_budget, whole).shorten();
}

}  // namespace tavrion::text

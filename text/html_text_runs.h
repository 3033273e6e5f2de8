#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A copy of an HTML text whose long runs of prose are cut short, for a parser
// whose reader wants every element and attribute but the text of few
// elements only. Most of an HTML5 parser's time goes into character tokens,
// one per character of prose; the tree it builds does not depend on what a
// run of prose says, only on whether it starts with blanks and whether it
// holds anything else. A run keeps its first blanks (at most four bytes,
// enough for the line break after <pre> and one more) and its first other
// character, and loses the rest: every element, attribute, comment and
// character reference stays where it was, and so does every byte the
// tokenizer does not read as prose. Where that cannot be told without
// building the tree (inside <select>, <svg>, <math>, <template>, <noscript>,
// <frameset>, <plaintext>, or a <script> holding "<!--"), the rest of the
// text is copied whole.
namespace tavrion::text {

// A run of prose that was long enough to be cut, as it sits in the copy.
struct TextRun {
    std::size_t at = 0;      // where its kept bytes start in the copy
    std::size_t kept = 0;    // how many bytes of it the copy holds
    std::size_t length = 0;  // how many bytes it has in the text

    bool cut() const { return kept < length; }
};

struct ShortenedHtml {
    std::string html;
    // Every run long enough to be cut, whole or not, in order: a run's number
    // is its index here, the same for every copy of the same text.
    std::vector<TextRun> runs;
};

// The copy of `html`. Runs numbered in `whole` (true at their index), and the
// runs after each start tag named `whole_after_tag` until its end tag or
// until `whole_budget` bytes of them, are copied whole.
ShortenedHtml shorten_text_runs(std::string_view html, std::string_view whole_after_tag,
                                std::size_t whole_budget, const std::vector<bool>& whole = {});

}  // namespace tavrion::text

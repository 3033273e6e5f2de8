/*
 * Finds the single typing slip that separates a label from the one it may imitate, and lists the
 * forms a label takes with one character removed. typo_between turns away equal and very short
 * labels, any_slip then picks a comparison by the difference in length, and the slip found is
 * filtered once more for short originals. The inner helpers index into the labels without checking
 * lengths themselves, so they depend on those earlier steps. Comparison is byte by byte with no
 * case folding, and no state is kept between calls.
 */
#include "scanner/checks/typo_families.h"

#include <array>
#include <bit>
#include <string>

namespace tavrion::scanner {
namespace {

// Shorter labels raise no typo at all; labels of this length only the
// visual ones.
constexpr std::size_t kShortestTypoLabel = 4;
// Measured on the original alone: a candidate of 4 characters can still count as an omission from
// an original of 5.
constexpr std::size_t kShortestLabelForEverySlip = 5;

constexpr std::string_view kVowels = "aeiou";

// Digits and letters a reader takes for one another.
constexpr std::array<std::pair<char, char>, 6> kLookalikeCharacters{
    {{'0', 'o'}, {'1', 'l'}, {'1', 'i'}, {'l', 'i'}, {'5', 's'}, {'3', 'e'}}};

// Letter pairs that read as one letter.
struct LookalikePair {
    std::string_view pair;
    char letter;
    TypoKind kind;
};
// Each pair is exactly one character longer than its letter. any_slip relies on this, since it
// tries the pairs only when the candidate is one character longer than the original.
constexpr std::array<LookalikePair, 2> kLookalikePairs{
    {{"rn", 'm', TypoKind::rn_for_m}, {"vv", 'w', TypoKind::vv_for_w}}};

// Decides which slips still count for an original of 4 characters. A kind added to the enum lands
// in the default branch and is ignored for such labels until it is listed here.
bool is_visual(TypoKind kind) {
    switch (kind) {
        case TypoKind::digit_for_letter:
        case TypoKind::rn_for_m:
        case TypoKind::vv_for_w:
        case TypoKind::hyphen:
        case TypoKind::repetition:
        case TypoKind::transposition:
            return true;
        default:
            return false;
    }
}

// Tests both directions, so each couple is listed once. The relation is not carried over from one
// couple to the next: 'l' and 'i' need their own entry although both already resemble '1'.
bool look_alike(char a, char b) {
    for (const auto& [first, second] : kLookalikeCharacters) {
        if ((a == first && b == second) || (a == second && b == first)) {
            return true;
        }
    }
    return false;
}

bool is_vowel(char c) {
    return kVowels.find(c) != std::string_view::npos;
}

// The order decides the name when several descriptions fit. 'a' (0x61) and 'e' (0x65) differ in
// one bit, 0x04, but are reported as a vowel swap because vowels are tested before bits; 'm'
// (0x6d) for 'o' (0x6f) differs by 0x02 and is a bit flip.
TypoKind replacement_kind(char written, char meant) {
    if (look_alike(written, meant)) {
        return TypoKind::digit_for_letter;
    }
    if (is_vowel(written) && is_vowel(meant)) {
        return TypoKind::vowel_swap;
    }
    if (std::has_single_bit(static_cast<unsigned>(static_cast<unsigned char>(written) ^
                                                  static_cast<unsigned char>(meant)))) {
        return TypoKind::bit_flip;
    }
    return TypoKind::replacement;
}

// Needs two labels of equal length that differ somewhere. With equal labels `first` would stay
// npos and be used as an index, which typo_between prevents by returning early.
std::optional<TypoKind> same_length_slip(std::string_view candidate, std::string_view original) {
    std::size_t first = std::string_view::npos;
    std::size_t second = std::string_view::npos;
    for (std::size_t i = 0; i < candidate.size(); ++i) {
        if (candidate[i] == original[i]) {
            continue;
        }
        if (first == std::string_view::npos) {
            first = i;
        } else if (second == std::string_view::npos) {
            second = i;
        } else {
            // A third difference cannot come from one replacement or one swap, so the rest need
            // not be read.
            return std::nullopt;
        }
    }
    if (second == std::string_view::npos) {
        return replacement_kind(candidate[first], original[first]);
    }
    // Two differences count only when they are neighbours and crossed: "caemra" for "camera"
    // differs at 2 and 3, with 'e' and 'm' exchanged.
    if (second == first + 1 && candidate[first] == original[second] &&
        candidate[second] == original[first]) {
        return TypoKind::transposition;
    }
    return std::nullopt;
}

// `longer` is `shorter` with one character more: which, and how it reads.
std::optional<TypoKind> extra_character(std::string_view longer, std::string_view shorter) {
    // Stops at the first mismatch, or at the end of `shorter` when the extra character is the last
    // one. As `longer` has exactly one character more, `at` is a valid index into it in both
    // cases.
    std::size_t at = 0;
    while (at < shorter.size() && longer[at] == shorter[at]) {
        ++at;
    }
    if (longer.substr(at + 1) != shorter.substr(at)) {
        return std::nullopt;
    }
    const char extra = longer[at];
    // Tested before doubling, so a second hyphen beside an existing one is still reported as a
    // hyphen.
    if (extra == '-') {
        return TypoKind::hyphen;
    }
    // In a run of equal letters the scan passes those that match and stops at the last: "boook"
    // against "book" gives `at` = 3, and the 'o' at 2 makes it a repetition.
    const bool doubled =
        (at > 0 && longer[at - 1] == extra) || (at + 1 < longer.size() && longer[at + 1] == extra);
    return doubled ? TypoKind::repetition : TypoKind::insertion;
}

std::optional<TypoKind> pair_for_letter(std::string_view candidate, std::string_view original) {
    for (const LookalikePair& lookalike : kLookalikePairs) {
        // Folds one occurrence at a time and compares the whole label: "carnera" becomes "camera"
        // at 2. The search resumes at `at + 1` so that overlapping pairs are tried too: "vvvx"
        // gives "wvx" at 0, then "vwx" at 1.
        for (std::size_t at = candidate.find(lookalike.pair); at != std::string_view::npos;
             at = candidate.find(lookalike.pair, at + 1)) {
            std::string folded(candidate.substr(0, at));
            folded += lookalike.letter;
            folded += candidate.substr(at + lookalike.pair.size());
            if (folded == original) {
                return lookalike.kind;
            }
        }
    }
    return std::nullopt;
}

std::optional<TypoKind> any_slip(std::string_view candidate, std::string_view original) {
    if (candidate.size() == original.size()) {
        return same_length_slip(candidate, original);
    }
    if (candidate.size() == original.size() + 1) {
        // A pair read as one letter changes two characters into a different one, which
        // extra_character cannot recognise as a plain insertion.
        if (auto pair = pair_for_letter(candidate, original)) {
            return pair;
        }
        return extra_character(candidate, original);
    }
    if (candidate.size() + 1 == original.size()) {
        // An omission is an insertion seen from the other side, hence the swapped arguments. The
        // kind found is dropped: a lost hyphen or a lost double letter is also an omission.
        return extra_character(original, candidate) ? std::optional(TypoKind::omission)
                                                    : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TypoKind> typo_between(std::string_view candidate, std::string_view original) {
    if (original.size() < kShortestTypoLabel || candidate.size() < kShortestTypoLabel ||
        candidate == original) {
        return std::nullopt;
    }
    const std::optional<TypoKind> slip = any_slip(candidate, original);
    // With the original "bank", "bnak" is kept as a transposition, while "bonk" is a vowel swap
    // and is dropped because the original has only 4 characters.
    if (!slip || (original.size() < kShortestLabelForEverySlip && !is_visual(*slip))) {
        return std::nullopt;
    }
    return slip;
}

// The switch has no default, so a compiler can warn when a new kind lacks a text; the return after
// it covers values outside the enum. The views point to string literals and stay valid for the
// whole run.
std::string_view typo_description(TypoKind kind) {
    switch (kind) {
        case TypoKind::omission:
            return "lettera omessa";
        case TypoKind::insertion:
            return "lettera aggiunta";
        case TypoKind::repetition:
            return "lettera ripetuta";
        case TypoKind::hyphen:
            return "trattino aggiunto";
        case TypoKind::replacement:
            return "lettera sostituita";
        case TypoKind::vowel_swap:
            return "vocale scambiata";
        case TypoKind::bit_flip:
            return "bit alterato";
        case TypoKind::digit_for_letter:
            return "cifra o lettera simile al posto di una lettera";
        case TypoKind::transposition:
            return "lettere invertite";
        case TypoKind::rn_for_m:
            return "\"rn\" al posto di \"m\"";
        case TypoKind::vv_for_w:
            return "\"vv\" al posto di \"w\"";
    }
    return "errore di battitura";
}

// The view passed to `use` may point into a buffer that the next round overwrites, so a callback
// that keeps the text must copy it. An empty label yields one call, with the empty text.
void for_each_deletion(std::string_view label, const std::function<void(std::string_view)>& use) {
    use(label);
    std::string shorter;
    for (std::size_t at = 0; at < label.size(); ++at) {
        // Removing any letter of a run gives the same text, so only the first is removed: "book"
        // yields "book", "ook", "bok" and "boo", with the second 'o' skipped.
        if (at > 0 && label[at] == label[at - 1]) {
            continue;  // the same form as the deletion before
        }
        shorter.assign(label.substr(0, at));
        shorter.append(label.substr(at + 1));
        use(shorter);
    }
}

}  // namespace tavrion::scanner

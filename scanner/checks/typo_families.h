#pragma once

#include <functional>
#include <optional>
#include <string_view>

// The typing slips and look-alike spellings by which one registrable label
// imitates another: one letter left out, added, replaced, swapped or
// doubled, a hyphen added, a vowel swapped, a bit flipped, a digit for a
// letter, "rn" for "m", "vv" for "w". Labels are lower-case ASCII.
namespace tavrion::scanner {

enum class TypoKind {
    omission,
    insertion,
    repetition,
    hyphen,
    replacement,
    vowel_swap,
    bit_flip,
    digit_for_letter,
    transposition,
    rn_for_m,
    vv_for_w,
};

// The slip that turns `original` into `candidate`; nothing when none does or
// the labels are equal. Labels of 4 characters count only the visual slips
// (a digit for a letter, rn, vv, a hyphen, a doubled or swapped letter);
// shorter ones count none, since every short word is one letter away from
// some brand.
std::optional<TypoKind> typo_between(std::string_view candidate, std::string_view original);

// How the evidence names the slip: "lettera omessa", "cifra al posto di lettera"...
std::string_view typo_description(TypoKind kind);

// The label and each form of it with one character left out: two labels one
// slip apart always share one of these (the index files labels under them).
void for_each_deletion(std::string_view label, const std::function<void(std::string_view)>& use);

}  // namespace tavrion::scanner

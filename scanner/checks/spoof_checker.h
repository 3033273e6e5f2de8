#pragma once

#include <optional>
#include <string>
#include <string_view>

// ICU's spoof checker, set up as browsers use it to decide whether to show a
// host name in Unicode: the highly restrictive profile (one script per label,
// or Latin with Han and the Japanese or Korean scripts), the identifier
// characters of UTS #39 only, no invisible characters or repeated combining
// marks, one numbering system per label. Built once per process; its tests
// are safe to call from any thread.
namespace tavrion::scanner {

// The UTS #39 skeleton of a UTF-8 text: two texts that look alike have the
// same skeleton ("раураl" and "paypal"). Empty when ICU refuses the text.
std::string confusable_skeleton(std::string_view utf8);

// Why the checker refuses one label, as a short Italian text ("scritture
// miste: latino e cirillico"); nothing when it passes. `suffix` is the public
// suffix the label stands under: a label made only of another script's
// letters that all look Latin is refused, except under that script's own
// country domains ("пример.рф" passes, "аррӏе.com" does not).
std::optional<std::string> refused_label_reason(std::string_view label, std::string_view suffix);

// The scripts other than Latin, and Latin letters outside ASCII, that a label
// uses, as an Italian phrase for its evidence: "caratteri cirillici",
// "caratteri greci e cirillici", "lettere latine accentate".
std::string script_description(std::string_view label);

}  // namespace tavrion::scanner

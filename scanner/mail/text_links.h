#pragma once

#include <functional>
#include <string_view>

#include "scanner/mail/found_link.h"

namespace tavrion::scanner::mail {

// The web addresses a plain-text part shows, in order: "http://" and
// "https://" in any letter case, and bare "www." forms at the start of a
// word. An address ends at a blank, a control character, a quote or an
// angle bracket; final punctuation and a closing bracket it did not open
// are left out, so "<https://x.example/a>", "(www.x.example)" and
// "https://x.example/." give the address alone. Each link's text is the
// address itself. `found` returns false to stop the search.
void for_each_text_link(std::string_view text, const std::function<bool(FoundLink)>& found);

}  // namespace tavrion::scanner::mail

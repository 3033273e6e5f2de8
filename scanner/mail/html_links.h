#pragma once

#include <functional>
#include <string_view>

#include "scanner/mail/found_link.h"

namespace tavrion::scanner::mail {

// The navigation targets of an HTML part, in document order, as a browser
// reads them: "a href", "area href", "form action" and a
// "meta http-equiv=refresh" address, entities decoded, read against the
// document's first "<base href>". Only http and https targets count; a
// relative one without a base leads nowhere and is left out. Images, styles
// and scripts are no links. An anchor's text is its text; an area's, its
// "alt". `found` returns false to stop the search.
void for_each_html_link(std::string_view html, const std::function<bool(FoundLink)>& found);

}  // namespace tavrion::scanner::mail

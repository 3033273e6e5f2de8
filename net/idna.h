#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrion::net {

// UTS #46 non-transitional processing (IDNA 2008, as browsers convert host
// names), with libidn2, label by label. Labels are separated by "." and the
// full stops U+3002, U+FF0E and U+FF61, and joined again with "."; ASCII
// labels stay unchanged, letter case included. Every label must come out with
// 1 to 63 characters, except that the last may be empty (a trailing dot). The
// empty text converts to itself. Nothing when the conversion fails: a label
// that IDNA 2008 forbids ("@", ":", a joiner out of its context) is no host a
// browser opens.
std::optional<std::string> idna_to_ascii(std::string_view host);

// The host as a user reads it: every ACE label ("xn--") decoded to Unicode,
// every other label unchanged. A label that does not decode stays as it is.
std::string idna_to_unicode(std::string_view ascii_host);

}  // namespace tavrion::net

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The handling of secrets (API keys, the feed's Auth-Key) in one place: how a
// copy is wiped from memory, and how a text that came from outside (an
// error, an address, a server's answer) is kept from showing one. The two
// masking rules sit side by side so that they recognise a secret in the
// same spellings.
namespace tavrion::text {

// Overwrites every byte `text` holds, spare capacity included, then empties it.
void wipe(std::string& text);

// Appends `more` to `text`; when the buffer must grow, the old one is wiped
// before it is freed, so that a growing answer leaves no partial copies.
void append_wiping(std::string& text, std::string_view more);

// Overwrites `size` bytes at `data`: for buffers a library hands out (a
// header list, a Qt string) that are freed by their own owner.
void wipe_bytes(void* data, std::size_t size);

// `text` with every occurrence of `secret` masked as "***": as it is or in
// any letter case, with any of its characters percent-encoded (either case)
// or written as an HTML character reference ("&#107;", "&#x6B;", "&amp;"), a
// blank as "+"; and its base64 forms (standard and URL-safe, padded or not)
// spelled the same ways.
std::string without_secret(std::string_view text, std::string_view secret);

// True when `text` holds `secret` in any spelling that without_secret masks:
// for messages that are dropped whole rather than masked.
bool quotes_secret(std::string_view text, std::string_view secret);

}  // namespace tavrion::text

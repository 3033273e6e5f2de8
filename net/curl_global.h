#pragma once

// libcurl's one-time start for the whole process.
namespace tavrion::net {

// Starts libcurl once, before its first use, with allocation functions that
// overwrite every block it frees: its copies of a request (the address with
// the feed's Auth-Key, the header lines with a key) and of the answer (a
// server echoing a key) are wiped with it. Every use of libcurl calls this
// first, since a block allocated before the switch cannot be freed after it.
void initialise_curl_once();

}  // namespace tavrion::net

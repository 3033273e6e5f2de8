#pragma once

#include <string>

namespace tavrion::scanner {

// The URLhaus Auth-Key held by the credential store (entry URLHAUS_AUTH_KEY);
// empty when there is none or the store cannot be asked, and the feed sync
// then reads URLhaus's keyless list. Needs a Qt application object, as every
// use of the store does.
std::string stored_urlhaus_auth_key();

}  // namespace tavrion::scanner

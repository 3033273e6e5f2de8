#pragma once

// A port on 127.0.0.1 where nothing listens: one a test server had a moment
// ago, so that no other program is likely to hold it.
namespace tavrion::net::testing {

unsigned short closed_port();

}  // namespace tavrion::net::testing

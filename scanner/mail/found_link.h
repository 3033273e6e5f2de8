#pragma once

#include <string>

namespace tavrion::scanner::mail {

// A link as one part of a message gives it: its target and what the reader
// sees of it.
struct FoundLink {
    std::string url;
    std::string text;
};

}  // namespace tavrion::scanner::mail

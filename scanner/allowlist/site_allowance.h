#pragma once

#include "scanner/allowlist/allowlist_entry.h"

namespace tavrion::scanner {

// A whole-site allowlist entry that covers a scanned site.
struct SiteAllowance {
    AllowlistEntry entry;
    // A threat-intelligence Finding was raised: the verdict stays the
    // score's.
    bool overruled = false;
};

}  // namespace tavrion::scanner

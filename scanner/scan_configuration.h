#pragma once

#include <memory>
#include <mutex>

#include "storage/json_document.h"

namespace tavrion::scanner {

using Json = storage::Json;

// The settings and blacklist documents the scanner holds. A reload replaces
// each document whole; a scan that reads one sees the old or the new
// document, never a mixture.
class ScanConfiguration {
public:
    ScanConfiguration(Json settings, Json blacklist);

    std::shared_ptr<const Json> settings() const;
    std::shared_ptr<const Json> blacklist() const;

    void replace(Json settings, Json blacklist);

private:
    mutable std::mutex lock_;
    std::shared_ptr<const Json> settings_;
    std::shared_ptr<const Json> blacklist_;
};

}  // namespace tavrion::scanner

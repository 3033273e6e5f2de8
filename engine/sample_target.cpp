#include "engine/sample_target.h"

#include "engine/web_archive.h"

namespace tavrion::engine {

std::string sample_archived_address() {
    return "http://" + std::string(kSampleHost) + std::string(kSamplePath);
}

std::string sample_target() {
    return archive_snapshot_address(kSampleTimeStamp, sample_archived_address());
}

}  // namespace tavrion::engine

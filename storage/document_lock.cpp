#include "storage/document_lock.h"

#include "storage/platform.h"

namespace tavrion::storage {
namespace {

constexpr std::string_view kLockSuffix = ".lock";

}  // namespace

std::filesystem::path lock_file_for(const std::filesystem::path& document) {
    std::filesystem::path lock = document;
    lock += kLockSuffix;
    return lock;
}

DocumentLock::DocumentLock(const std::filesystem::path& document) {
    platform::FileLock lock = platform::lock_file(lock_file_for(document));
    handle_ = lock.handle;
    error_ = std::move(lock.error);
}

DocumentLock::~DocumentLock() {
    if (held()) {
        platform::unlock_file(handle_);
    }
}

}  // namespace tavrion::storage

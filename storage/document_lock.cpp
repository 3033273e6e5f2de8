#include "storage/document_lock.h"

#include <map>

#include "storage/platform.h"

namespace tavrion::storage {
namespace {

constexpr std::string_view kLockSuffix = ".lock";

// How many DocumentLocks of this thread hold each lock file; the outermost
// one holds the system's lock.
thread_local std::map<std::filesystem::path, int> held_by_this_thread;

}  // namespace

std::filesystem::path lock_file_for(const std::filesystem::path& document) {
    std::filesystem::path lock = document;
    lock += kLockSuffix;
    return lock;
}

DocumentLock::DocumentLock(const std::filesystem::path& document, LockWait wait)
    : lock_file_(lock_file_for(document)) {
    int& depth = held_by_this_thread[lock_file_];
    if (depth > 0) {
        ++depth;
        held_ = true;
        return;
    }
    platform::FileLock lock = wait == LockWait::until_free ? platform::lock_file(lock_file_)
                                                           : platform::try_lock_file(lock_file_);
    handle_ = lock.handle;
    held_ = handle_ != -1;
    busy_ = lock.busy;
    error_ = std::move(lock.error);
    if (held_) {
        depth = 1;
    } else {
        held_by_this_thread.erase(lock_file_);
    }
}

DocumentLock::~DocumentLock() {
    if (!held_) {
        return;
    }
    if (--held_by_this_thread[lock_file_] == 0) {
        held_by_this_thread.erase(lock_file_);
        platform::unlock_file(handle_);
    }
}

}  // namespace tavrion::storage

#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "storage/document_lock.h"

// A document's lock held by another process, as another program of the suite
// holds it while it writes: flock(1) holding the lock file until the object
// goes. POSIX only, as the tests that use it.
namespace tavrion::storage::testing {

class LockHeldElsewhere {
  public:
    explicit LockHeldElsewhere(const std::filesystem::path& document) {
        const std::string lock = lock_file_for(document).string();
        const char* arguments[] = {"flock", "--exclusive", lock.c_str(), "sleep", "600", nullptr};
        // A process group of its own, so that flock and the sleep it waits
        // on (which inherits the locked file) end together.
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        const int spawned = ::posix_spawnp(&pid_, "flock", nullptr, &attributes,
                                           const_cast<char* const*>(arguments), environ);
        ::posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            throw std::runtime_error("cannot start flock");
        }
        // Held once this process can no longer take it.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (DocumentLock(document, LockWait::not_at_all).busy()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        release();
        throw std::runtime_error("flock did not take the lock");
    }
    ~LockHeldElsewhere() { release(); }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    // Lets the lock go now.
    void release() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

  private:
    static constexpr int kAttempts = 500;
    pid_t pid_ = 0;
};

}  // namespace tavrion::storage::testing

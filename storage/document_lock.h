#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrion::storage {

// The lock file of a document: "<document name>.lock" beside it. It stays
// in the folder; removing it while another program waits on it would let two
// writers in at once.
std::filesystem::path lock_file_for(const std::filesystem::path& document);

enum class LockWait {
    until_free,  // block until the other holder lets go
    not_at_all,  // give up at once, busy(), when another holder has it
};

// Exclusive use of one document among all the programs of the suite, from
// the read that a change starts from to the rename that writes it. The
// system releases it when its holder ends, even when it is killed.
//
// A thread that holds a document's lock may take it again: the windows take
// it without waiting (so that a lock another program holds never blocks
// their event loop) and then make the change, which takes it once more.
class DocumentLock {
  public:
    explicit DocumentLock(const std::filesystem::path& document,
                          LockWait wait = LockWait::until_free);
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    bool held() const { return held_; }
    // With LockWait::not_at_all: another program or thread holds it.
    bool busy() const { return busy_; }
    // The system's reason when the lock is not held (the folder is missing,
    // no rights to create the lock file).
    const std::string& error() const { return error_; }

  private:
    std::filesystem::path lock_file_;
    std::intptr_t handle_ = -1;  // -1 when not held, or held by an outer lock of this thread
    bool held_ = false;
    bool busy_ = false;
    std::string error_;
};

}  // namespace tavrion::storage

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrion::storage {

// The lock file of a document: "<document name>.lock" beside it. It stays
// in the folder; removing it while another program waits on it would let two
// writers in at once.
std::filesystem::path lock_file_for(const std::filesystem::path& document);

// Exclusive use of one document among all the programs of the suite, from
// the read that a change starts from to the rename that writes it. Waits
// until the lock is free; the system releases it when its holder ends, even
// when it is killed.
class DocumentLock {
  public:
    explicit DocumentLock(const std::filesystem::path& document);
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    bool held() const { return handle_ != -1; }
    // The system's reason when the lock is not held (the folder is missing,
    // no rights to create the lock file).
    const std::string& error() const { return error_; }

  private:
    std::intptr_t handle_ = -1;
    std::string error_;
};

}  // namespace tavrion::storage

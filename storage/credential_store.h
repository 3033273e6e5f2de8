#pragma once

#include <string>
#include <string_view>

// The platform's per-user credential store (the Secret Service on Linux, the
// Credential Manager on Windows), through qtkeychain. Each secret is one
// text entry named by its key inside one namespace for the whole suite. A
// secret never falls back to plain-text storage.
//
// Every call is synchronous for its caller and may be made from any thread;
// the jobs run on one thread of their own, shared by every store of the
// process, and the caller waits for the outcome without running an event
// loop. A QCoreApplication (or QApplication) must exist while a
// CredentialStore is used: without one, and once it is destroyed, every call
// answers "unreachable". All of the process's qtkeychain jobs go through here.
namespace tavrion::storage {

inline constexpr const char* kCredentialNamespace = "Tavrion";

inline constexpr const char* kGoogleAiKey = "GOOGLE_AI_KEY";
inline constexpr const char* kGoogleSafeBrowseKey = "GOOGLE_SAFE_BROWSE_API";
inline constexpr const char* kVirusTotalKey = "VIRUSTOTAL_API";
inline constexpr const char* kUrlhausAuthKey = "URLHAUS_AUTH_KEY";

enum class CredentialStatus {
    found,        // the entry exists; `value` holds it
    not_found,    // no entry of that name
    unreachable,  // the store could not be asked; `reason` says why
};

struct CredentialRead {
    CredentialStatus status = CredentialStatus::unreachable;
    std::string value;
    std::string reason;
};

struct CredentialChange {
    bool done = false;   // written, or deleted (deleting a missing entry counts)
    std::string reason;  // why not, when not done
};

class CredentialStore {
  public:
    explicit CredentialStore(std::string service_namespace = kCredentialNamespace);
    ~CredentialStore();
    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    CredentialRead read(std::string_view key) const;
    CredentialChange write(std::string_view key, std::string_view value) const;
    CredentialChange remove(std::string_view key) const;

  private:
    std::string service_namespace_;
};

}  // namespace tavrion::storage

// This program has no QCoreApplication: the store must answer, not crash or
// wait for a thread that never runs.
#include <gtest/gtest.h>

#include "storage/credential_store.h"

namespace tavrion::storage {
namespace {

TEST(CredentialStoreWithoutApplication, EveryCallIsUnreachableAtOnce) {
    const CredentialStore store("Tavrion-tests");

    const CredentialRead read = store.read(kGoogleSafeBrowseKey);
    EXPECT_EQ(read.status, CredentialStatus::unreachable);
    EXPECT_EQ(read.reason, "no QCoreApplication exists");

    for (const CredentialChange& change :
         {store.write(kGoogleSafeBrowseKey, "secret"), store.remove(kGoogleSafeBrowseKey)}) {
        EXPECT_FALSE(change.done);
        EXPECT_EQ(change.reason, "no QCoreApplication exists");
    }
}

}  // namespace
}  // namespace tavrion::storage

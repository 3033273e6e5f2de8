#include "storage/credential_store.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

namespace tavrion::storage {

void PrintTo(CredentialStatus status, std::ostream* out) {
    constexpr const char* kNames[] = {"found", "not_found", "unreachable"};
    *out << kNames[static_cast<int>(status)];
}

namespace {

// The tests never touch the suite's own namespace.
constexpr const char* kTestNamespace = "Tavrion-tests";
constexpr const char* kOtherTestNamespace = "Tavrion-tests-other";

// scripts/with-secret-service.sh sets this beside the address of its private
// bus, so that the tests never write into a developer's own keyring.
bool in_private_keyring() {
    return std::getenv("TAVRION_PRIVATE_KEYRING") != nullptr &&
           std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

class CredentialStoreSecretService : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!in_private_keyring()) {
            GTEST_SKIP() << "needs the private Secret Service: run the tests under "
                            "scripts/with-secret-service.sh (scripts/test.sh does)";
        }
    }

    // Each test process runs one case against the shared keyring, so every
    // case names its entries after itself.
    static std::string entry(const std::string& name) {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
               name;
    }

    void expect_found(const CredentialStore& store, const std::string& key,
                      const std::string& value) {
        const CredentialRead read = store.read(key);
        EXPECT_EQ(read.status, CredentialStatus::found) << read.reason;
        EXPECT_EQ(read.value, value);
    }

    CredentialStore store_{kTestNamespace};
};

TEST_F(CredentialStoreSecretService, RoundTripKeepsTheTextExactly) {
    struct Case {
        const char* name;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"ascii", "AIzaSy-Example_key.0123"},
        {"non_ascii",
         "chiave-\xC3\xA0\xC3\xA8\xC3\xB9-\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87-\xF0\x9F\x94\x91"},
        // Stays the text "007", never the number 7.
        {"digits_only", "007"},
        {"blanks_kept", "  key with blanks  "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string key = entry(row.name);
        const CredentialChange written = store_.write(key, row.value);
        ASSERT_TRUE(written.done) << written.reason;
        expect_found(store_, key, row.value);

        const CredentialChange removed = store_.remove(key);
        EXPECT_TRUE(removed.done) << removed.reason;
        EXPECT_EQ(store_.read(key).status, CredentialStatus::not_found);
    }
}

TEST_F(CredentialStoreSecretService, MissingEntryIsNotFoundAndDeletingItCountsAsDone) {
    const CredentialRead read = store_.read(entry("never_written"));
    EXPECT_EQ(read.status, CredentialStatus::not_found) << read.reason;
    EXPECT_TRUE(read.value.empty());

    const CredentialChange removed = store_.remove(entry("never_written"));
    EXPECT_TRUE(removed.done) << removed.reason;
}

TEST_F(CredentialStoreSecretService, WriteReplacesTheEntryOfItsNamespaceOnly) {
    const std::string key = entry("key");
    // Stores made one after another, each gone before the next: qtkeychain's
    // job queue belongs to the thread of the process's first job, and with a
    // thread per store the third store's job was never answered.
    for (const char* value : {"first", "second", "third"}) {
        const CredentialStore store(kTestNamespace);
        const CredentialChange written = store.write(key, value);
        ASSERT_TRUE(written.done) << value << ": " << written.reason;
    }
    expect_found(store_, key, "third");
    EXPECT_EQ(CredentialStore(kOtherTestNamespace).read(key).status, CredentialStatus::not_found);

    EXPECT_TRUE(store_.remove(key).done);
}

TEST_F(CredentialStoreSecretService, CallsFromManyThreadsAtOnceAllArrive) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([this, index, &failures] {
            const std::string key = entry("thread" + std::to_string(index));
            for (int round = 0; round < kRounds; ++round) {
                const std::string value = std::to_string(index * 100 + round);
                const CredentialChange written = store_.write(key, value);
                const CredentialRead read = store_.read(key);
                if (!written.done || read.status != CredentialStatus::found ||
                    read.value != value) {
                    failures[static_cast<std::size_t>(index)] =
                        "round " + std::to_string(round) + ": " + written.reason + read.reason;
                    return;
                }
            }
            if (!store_.remove(key).done) {
                failures[static_cast<std::size_t>(index)] = "remove failed";
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int index = 0; index < kThreads; ++index) {
        EXPECT_EQ(failures[static_cast<std::size_t>(index)], "") << "thread " << index;
    }
}

constexpr const char* kSecret = "secret-value-4711";

// Runs in a child process of its own, whose first D-Bus connection is the one
// to the missing bus. Prints the outcomes and exits with 0 when each call came
// back unreachable with a reason of its own (not the time-out), none of them
// quoting the secret.
[[noreturn]] void exit_after_calls_to_a_missing_bus() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nonexistent/tavrion-no-bus"));
    qunsetenv("DISPLAY");
    const CredentialStore store(kTestNamespace);
    const CredentialRead read = store.read("WITHOUT_BUS");
    const CredentialChange written = store.write("WITHOUT_BUS", kSecret);
    const CredentialChange removed = store.remove("WITHOUT_BUS");

    const auto answered = [](const std::string& reason) {
        return !reason.empty() && reason != "timeout" && reason.find(kSecret) == std::string::npos;
    };
    const bool as_expected = read.status == CredentialStatus::unreachable && !written.done &&
                             !removed.done && answered(read.reason) && answered(written.reason) &&
                             answered(removed.reason);
    std::fprintf(stderr, "read unreachable: %s\nwrite not done: %s\nremove not done: %s\n",
                 read.reason.c_str(), written.reason.c_str(), removed.reason.c_str());
    std::fflush(stderr);
    std::_Exit(as_expected ? 0 : 1);
}

TEST(CredentialStoreWithoutBus, EveryCallIsUnreachableWithTheBackendsReason) {
    // A fresh process: this one may be connected to a bus already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_after_calls_to_a_missing_bus(), ::testing::ExitedWithCode(0),
                "read unreachable: .+\nwrite not done: .+\nremove not done: .+");
}

}  // namespace
}  // namespace tavrion::storage

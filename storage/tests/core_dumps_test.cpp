// In a child process, so that the test program itself stays debuggable.
#include "storage/core_dumps.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrion::storage {
namespace {

// The child's exit status: 0 when both switches are off, another value per
// switch left on.
int child_status_after_switching_off() {
    const pid_t child = fork();
    if (child == 0) {
        keep_secrets_out_of_core_dumps();
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        _exit((core.rlim_cur != 0 ? 1 : 0) | (core.rlim_max != 0 ? 2 : 0) |
              (dumpable != 0 ? 4 : 0));
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CoreDumps, AreSwitchedOffWithTheDebuggerInterface) {
    EXPECT_EQ(child_status_after_switching_off(), 0);
}

}  // namespace
}  // namespace tavrion::storage

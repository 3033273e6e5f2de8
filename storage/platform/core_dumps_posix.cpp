#include <sys/prctl.h>
#include <sys/resource.h>

#include "storage/core_dumps.h"

namespace tavrion::storage {

void keep_secrets_out_of_core_dumps() {
    // Both are best effort: a program that cannot switch them off still runs.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Also refuses ptrace attaches and /proc/<pid>/mem reads by the same user.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace tavrion::storage

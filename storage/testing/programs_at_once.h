#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Several programs of the suite changing one document at the same moment,
// played by child processes (POSIX only).
namespace tavrion::storage::testing {

// Each program does what a program does at start, then waits for its cue;
// on the cue it runs the work it returned, whose result is its exit status.
using ProgramStart = std::function<std::function<int()>(int program)>;

// Starts `count` children, each `start(program)`, gives every one its cue at
// the same moment and waits for them. True when every child ended with 0.
// A child whose parent failed to cue it still ends after `lifetime_seconds`.
inline bool run_programs_at_once(int count, const ProgramStart& start,
                                 unsigned lifetime_seconds = 120) {
    int cue[2];
    if (pipe(cue) != 0) {
        return false;
    }
    std::vector<pid_t> children;
    for (int program = 0; program < count; ++program) {
        const pid_t child = fork();
        if (child < 0) {
            return false;
        }
        if (child == 0) {
            close(cue[1]);
            alarm(lifetime_seconds);
            const std::function<int()> work = start(program);
            char go = 0;
            if (read(cue[0], &go, 1) != 1) {
                _exit(2);
            }
            _exit(work());
        }
        children.push_back(child);
    }
    close(cue[0]);
    // One byte each releases them all at once.
    const std::vector<char> go(children.size(), 0);
    const bool cued = write(cue[1], go.data(), go.size()) == static_cast<ssize_t>(go.size());
    close(cue[1]);
    bool all_done = cued;
    for (const pid_t child : children) {
        int status = 0;
        all_done = waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0 && all_done;
    }
    return all_done;
}

}  // namespace tavrion::storage::testing

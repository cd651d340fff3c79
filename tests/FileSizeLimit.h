#pragma once

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::testing {

// Runs `work` in a child process whose files may not grow past `limit` bytes: a write beyond fails with
// EFBIG, as on a full disk (SIGXFSZ ignored). Returns what `work` returned, or -1 when the child died.
inline int runWithFileSizeLimit(rlim_t limit, const std::function<int()>& work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        int result = 100;
        try {
            result = work();
        } catch (...) {
            result = 101;
        }
        _exit(result);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace orv::testing

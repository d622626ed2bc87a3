#pragma once
// One fuzz input run in a forked child, for a target whose loader may stop the program or starts
// threads of its own. The edge counters the child bumps would die with it, and libFuzzer would see
// the same coverage for every input; so the child hands its counters to the parent through shared
// memory as it exits, and the parent adds them to its own, which libFuzzer reads once the input
// returns. Where the coverage hooks made no counters the section's bounds are null, and the child
// runs alone.
#include "fuzz_check.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The linker's bounds of the inline 8-bit counters of this program; weak, as only a program
// compiled with the coverage hooks has the section. Declared here, they make clang name its own
// bounds for this file's registration of the counters apart, and those stay null, which libFuzzer
// skips: the library's files register the same section whole.
extern "C" uint8_t __start___sancov_cntrs[] __attribute__((weak, visibility("hidden")));
extern "C" uint8_t __stop___sancov_cntrs[] __attribute__((weak, visibility("hidden")));

namespace fuzz
{
namespace child_coverage
{
inline size_t CounterCount()
{
    if (__start___sancov_cntrs == nullptr || __stop___sancov_cntrs == nullptr)
        return 0;
    return static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
}

// The counters as the child left them, in memory the parent and its children share; mapped by the
// first RunInChild.
inline uint8_t *gHanded = nullptr;

// Uncounted itself, so that the parent's walk over the counters adds no edges of its own, which
// would change with the child's counts.
__attribute__((no_sanitize("coverage"))) inline void AddHanded(size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Saturating: a sum that wrapped to a small count would tell libFuzzer less.
        const unsigned sum = unsigned(__start___sancov_cntrs[i]) + gHanded[i];
        __start___sancov_cntrs[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
}
} // namespace child_coverage

// Ends the child started by RunInChild with an exit status, its coverage handed to the parent. Safe
// from any thread of the child; the child's other threads are not waited for.
[[noreturn]] inline void ExitChild(int status)
{
    if (child_coverage::gHanded != nullptr)
        memcpy(child_coverage::gHanded, __start___sancov_cntrs, child_coverage::CounterCount());
    _exit(status);
}

// Runs body() in a forked child, which ends with ExitChild (0 when body returns), and adds the
// child's counters to this process's; the child's wait status.
template <class Body>
int RunInChild(const char *target, Body body)
{
    using namespace child_coverage;
    const size_t count = CounterCount();
    if (gHanded == nullptr && count > 0)
    {
        void *shared = mmap(nullptr, count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        Check(shared != MAP_FAILED, target, "no shared memory for the child's coverage");
        gHanded = static_cast<uint8_t *>(shared);
    }
    if (count > 0)
        memset(gHanded, 0, count); // a child that dies before handing over adds nothing
    fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    Check(child >= 0, target, "no child process for the input");
    if (child == 0)
    {
        // A child whose parent is gone (stopped on a timeout or a crash) is not left running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        // The child counts its own edges only: what the parent counted so far stays the parent's.
        if (count > 0)
            memset(__start___sancov_cntrs, 0, count);
        body();
        ExitChild(0);
    }
    int status = 0;
    pid_t waited;
    do // libFuzzer's timer interrupts the wait
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    Check(waited == child, target, "the input's child process was lost");
    AddHanded(count);
    return status;
}
} // namespace fuzz

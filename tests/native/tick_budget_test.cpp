// A tick's portable work allocates nothing and makes no system call: ticks run in a child
// process that the kernel kills at its first system call, while every allocation through
// malloc, calloc, realloc or new is counted.
#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "engine/picture_sheet.h"
#include "engine/saver.h"
#include "tests/reference/scene.h"
#include "tests/native/saver_fixture.h"

namespace {
long allocations = 0;
}

// The link wraps these for the whole test program (see the CMake file).
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size)
{
    ++allocations;
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size)
{
    ++allocations;
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size)
{
    ++allocations;
    return __real_realloc(block, size);
}
}

void* operator new(size_t size)
{
    ++allocations;
    if (void* block = __real_malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

constexpr int allocatedExitCode = 1;
constexpr int filterRefusedExitCode = 2;

// Runs `ticks` ticks of the saver (and `extra` after each) in a child that may make no
// system call but its exit. Returns the child's wait status.
template <typename Extra>
int statusOfTicks(Saver& saver, int ticks, Extra extra)
{
    const pid_t child = fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        };
        sock_fprog program = {sizeof filter / sizeof filter[0], filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            _exit(filterRefusedExitCode);
        const long before = allocations;
        for (int t = 0; t < ticks; ++t) {
            composeNextFrame(saver);
            const ChangedRect* rects = nullptr;
            (void)changedFrame(saver, ChangedShape::mergedBoxes, &rects);
            extra();
        }
        syscall(SYS_exit_group, allocations == before ? 0 : allocatedExitCode);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

struct TickBudget : SaverFixture {
    void setUp(int32_t width, int32_t height, int32_t pictures, uint32_t trail)
    {
        ASSERT_TRUE(makeScene(saver, sheet, width, height, pictures, trail, 77));
    }
};

}  // namespace

TEST_F(TickBudget, TicksAllocateNothingAndMakeNoSystemCall)
{
    const struct {
        int32_t width, height, pictures;
        uint32_t trail;
    } cases[] = {{1920, 1080, 20, 1}, {3840, 2160, 1, 0}, {320, 240, 20, 1}};
    for (const auto& c : cases) {
        setUp(c.width, c.height, c.pictures, c.trail);
        // Enough ticks for every picture to bounce and change kind.
        const int status = statusOfTicks(saver, 600, [] {});
        EXPECT_TRUE(exitedCleanly(status))
            << c.width << "x" << c.height << ": "
            << (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS ? "made a system call"
                : WIFEXITED(status) && WEXITSTATUS(status) == allocatedExitCode ? "allocated"
                                                                                : "did not finish");
        releaseSaver(saver);
    }
}

// The two checks see what they are meant to: one allocation, or one system call, in a tick.
TEST_F(TickBudget, AnAllocationOrASystemCallInATickIsSeen)
{
    setUp(1024, 768, 5, 1);
    const int allocating = statusOfTicks(saver, 3, [] {
        void* volatile block = std::malloc(16);
        std::free(block);
    });
    EXPECT_TRUE(WIFEXITED(allocating) && WEXITSTATUS(allocating) == allocatedExitCode);
    const int calling = statusOfTicks(saver, 3, [] { (void)getppid(); });
    EXPECT_TRUE(WIFSIGNALED(calling) && WTERMSIG(calling) == SIGSYS);
}

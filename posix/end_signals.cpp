// SIGTERM and SIGINT: caught, so the run ends at its next wait and cleans up, after
// which the process ends by the same signal, as the daemon expects of a hack.
#include "posix/end_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
int wakePipe[2] = {-1, -1};  // the handler writes a byte, waits read the other end
constexpr time_t cleanUpSeconds = 1;
// Sends the caught signal once more when the clean-up takes too long: a timer of its
// own rather than alarm(), so that SIGALRM stays the program's default.
timer_t cleanUpTimer;
bool cleanUpTimerMade = false;

void endByDefaultAction(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void noteEndSignal(int signalNumber, siginfo_t* info, void*)
{
    if (caughtSignal != 0 && info && info->si_code == SI_TIMER) {
        // The clean-up took too long: end as the caught signal would have.
        endByDefaultAction(caughtSignal);
        return;
    }
    if (caughtSignal == 0) {
        caughtSignal = signalNumber;
        if (cleanUpTimerMade) {
            itimerspec due = {};
            due.it_value.tv_sec = cleanUpSeconds;
            (void)timer_settime(cleanUpTimer, 0, &due, nullptr);
        }
    }
    const char byte = 1;
    (void)!write(wakePipe[1], &byte, 1);
}

}  // namespace

void catchEndSignals()
{
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0)
        for (int end : wakePipe) {
            (void)fcntl(end, F_SETFD, FD_CLOEXEC);
            (void)fcntl(end, F_SETFL, O_NONBLOCK);
        }
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the wait for the next frame returns at once.
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = noteEndSignal;
    sigaction(SIGTERM, &action, nullptr);
    // Started with SIGINT ignored (a background job of a shell): it stays ignored.
    struct sigaction given = {};
    if (sigaction(SIGINT, nullptr, &given) == 0 && given.sa_handler != SIG_IGN)
        sigaction(SIGINT, &action, nullptr);
    // The timer raises SIGTERM; its handler tells that apart by si_code and ends by
    // whichever signal was caught first.
    if (!cleanUpTimerMade) {
        sigevent event = {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGTERM;
        cleanUpTimerMade = timer_create(CLOCK_MONOTONIC, &event, &cleanUpTimer) == 0;
    }
}

int endSignalCaught() { return caughtSignal; }

int endSignalDescriptor() { return wakePipe[0]; }

void endByCaughtSignal()
{
    if (caughtSignal != 0)
        endByDefaultAction(caughtSignal);
}

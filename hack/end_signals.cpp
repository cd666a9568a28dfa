// SIGTERM and SIGINT: caught, so the run ends at its next wait and cleans up, after
// which the process ends by the same signal, as the daemon expects of a hack.
#include "hack/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
int wakePipe[2] = {-1, -1};  // the handler writes a byte, waits read the other end
constexpr unsigned cleanUpSeconds = 1;

void endByDefaultAction(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void noteEndSignal(int signalNumber)
{
    if (caughtSignal == 0) {
        caughtSignal = signalNumber;
        alarm(cleanUpSeconds);
    }
    const char byte = 1;
    (void)!write(wakePipe[1], &byte, 1);
}

// The clean-up took too long: end as the caught signal would have.
void cleanUpTimedOut(int)
{
    if (caughtSignal != 0)
        endByDefaultAction(caughtSignal);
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
    action.sa_handler = noteEndSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = cleanUpTimedOut;
    sigaction(SIGALRM, &action, nullptr);
}

int endSignalCaught() { return caughtSignal; }

int endSignalDescriptor() { return wakePipe[0]; }

void endByCaughtSignal()
{
    if (caughtSignal != 0)
        endByDefaultAction(caughtSignal);
}

// SIGTERM and SIGINT: noted for the run to end at its next wait, then the process ends
// by that signal; a clean-up that hangs is cut short by it too.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "posix/end_signals.h"

namespace {

bool descriptorReadable()
{
    pollfd wait = {endSignalDescriptor(), POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN);
}

}  // namespace

TEST(EndSignals, ACaughtSignalWakesTheWaitThenEndsTheProcessByItself)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                catchEndSignals();
                if (endSignalCaught() != 0 || descriptorReadable())
                    _exit(3);
                std::raise(signalNumber);
                // Still running: the run cleans up first.
                if (endSignalCaught() != signalNumber || !descriptorReadable())
                    _exit(4);
                endByCaughtSignal();
                _exit(5);
            },
            testing::KilledBySignal(signalNumber), "")
            << signalNumber;
    }
}

TEST(EndSignals, WithoutASignalTheEndReturns)
{
    EXPECT_EXIT(
        {
            catchEndSignals();
            endByCaughtSignal();
            _exit(7);
        },
        testing::ExitedWithCode(7), "");
}

TEST(EndSignals, ACleanUpThatHangsIsCutShortByTheSignal)
{
    EXPECT_EXIT(
        {
            catchEndSignals();
            std::raise(SIGTERM);
            // A clean-up stuck on a grabbed server, as long as it likes.
            for (int i = 0; i < 30; ++i)
                sleep(1);
            _exit(6);
        },
        testing::KilledBySignal(SIGTERM), "");
}

TEST(EndSignals, AnIgnoredSigintStaysIgnoredAndSigalrmIsLeftAlone)
{
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_IGN);
            catchEndSignals();
            std::raise(SIGINT);
            if (endSignalCaught() != 0 || descriptorReadable())
                _exit(3);
            struct sigaction alarmAction = {};
            if (sigaction(SIGALRM, nullptr, &alarmAction) != 0 || alarmAction.sa_handler != SIG_DFL)
                _exit(4);
            // SIGALRM keeps its default: the process ends by it.
            alarm(1);
            for (int i = 0; i < 30; ++i)
                sleep(1);
            _exit(6);
        },
        testing::KilledBySignal(SIGALRM), "");
}

TEST(EndSignals, ACleanUpThatHangsAfterSigintEndsBySigint)
{
    EXPECT_EXIT(
        {
            catchEndSignals();
            std::raise(SIGINT);
            for (int i = 0; i < 30; ++i)
                sleep(1);
            _exit(6);
        },
        testing::KilledBySignal(SIGINT), "");
}

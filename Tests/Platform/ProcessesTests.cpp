// Whether a process has ended, asked of real processes: children of this test that run, that have
// exited while the test holds off collecting them (zombies, which signal 0 still reaches), that
// carry misleading names, and numbers no process can have.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include "Platform/Processes.h"

using Platform::ProcessIsAlive;
using Platform::ProcessOwner;

namespace
{

// A child that names itself `name` (as its program file would), says so through a pipe, then
// waits for a signal, or exits at once with `exitAtOnce`. The test collects it when it wants to.
class UncollectedChild
{
public:
    UncollectedChild(const char* name, bool exitAtOnce)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0)
        {
            ::close(fds[0]);
            ::prctl(PR_SET_NAME, name, 0, 0, 0);
            char ready = 1;
            (void)!::write(fds[1], &ready, 1);
            if (exitAtOnce)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char ready = 0;
        mReady = mPid > 0 && ::read(fds[0], &ready, 1) == 1;
        ::close(fds[0]);
    }
    ~UncollectedChild()
    {
        if (mPid > 0 && !mCollected)
        {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    bool Ready() const { return mReady; }
    pid_t Pid() const { return mPid; }

    // Waits for the child to exit without collecting it: it stays a zombie.
    bool WaitForExit() const
    {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(mPid), &info, WEXITED | WNOWAIT) == 0;
    }
    bool Collect()
    {
        mCollected = ::waitpid(mPid, nullptr, 0) == mPid;
        return mCollected;
    }

private:
    pid_t mPid = -1;
    bool mReady = false;
    bool mCollected = false;
};

TEST(Processes, ARunningProcessIsAliveAndAnEndedOneIsNotEvenBeforeItIsCollected)
{
    EXPECT_TRUE(ProcessIsAlive(::getpid(), ProcessOwner::ThisUser));
    EXPECT_TRUE(ProcessIsAlive(::getpid(), ProcessOwner::AnyUser));

    // The names mislead a reader that takes the state after the first ')'.
    const struct
    {
        const char* name;
        bool exits;
    } cases[] = {
        {"sleeper", false}, {"a) Z (b", false}, {"quitter", true}, {"a) S (b", true}, {"c) R )", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UncollectedChild child(c.name, c.exits);
        ASSERT_TRUE(child.Ready());
        if (!c.exits)
        {
            EXPECT_TRUE(ProcessIsAlive(child.Pid(), ProcessOwner::ThisUser));
            EXPECT_TRUE(ProcessIsAlive(child.Pid(), ProcessOwner::AnyUser));
            continue;
        }
        ASSERT_TRUE(child.WaitForExit());
        // What made the wait for a quit application last its whole time-out.
        EXPECT_EQ(::kill(child.Pid(), 0), 0) << "a zombie still takes signal 0";
        EXPECT_FALSE(ProcessIsAlive(child.Pid(), ProcessOwner::ThisUser));
        EXPECT_FALSE(ProcessIsAlive(child.Pid(), ProcessOwner::AnyUser));
        ASSERT_TRUE(child.Collect());
        EXPECT_FALSE(ProcessIsAlive(child.Pid(), ProcessOwner::ThisUser));
        EXPECT_FALSE(ProcessIsAlive(child.Pid(), ProcessOwner::AnyUser));
    }

    for (const qint64 impossible : {qint64(0), qint64(-1), qint64(std::numeric_limits<pid_t>::max()) + 1})
    {
        SCOPED_TRACE(impossible);
        EXPECT_FALSE(ProcessIsAlive(impossible, ProcessOwner::AnyUser));
    }
}

// Another user's process refuses our signals: it runs all the same, though it cannot be one of
// ours. A child gives up root to ask about this process.
TEST(Processes, AnotherUsersProcessIsAliveOnlyForAnyUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to ask as another user about a process of its own";
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The system call itself: glibc's setuid would wait for threads the child does not have.
        if (::syscall(SYS_setuid, 65534) != 0)
            ::_exit(10);
        const int anyUser = ProcessIsAlive(parent, ProcessOwner::AnyUser) ? 1 : 0;
        const int thisUser = ProcessIsAlive(parent, ProcessOwner::ThisUser) ? 2 : 0;
        ::_exit(anyUser | thisUser);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 10) << "the child could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "alive for any user, not for this one";
}

} // namespace

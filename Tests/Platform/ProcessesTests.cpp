// Whether a process has ended, asked of real processes: children of this test that run, that have
// exited while the test holds off collecting them (zombies, which signal 0 still reaches), that
// carry misleading names, and numbers no process can have; and how a launched application starts.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "Platform/Desktop.h"
#include "Platform/Processes.h"
#include "TestSupport.h"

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

// An application the engine launches outlives it in a process group of its own, so that the
// signals of the engine's terminal and process group miss it, but stays in the engine's session:
// a new session is a scheduling group of its own, which a loaded machine may leave waiting long
// before it first runs. It starts with SIGPIPE's default action though the engine ignores it,
// and once it ends it is collected, not left a zombie. A program that is not there fails clearly.
TEST(Processes, ALaunchedApplicationHasItsOwnGroupInTheEnginesSessionAndIsCollected)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString facts = folder.filePath(QStringLiteral("facts"));
    const QString release = folder.filePath(QStringLiteral("release"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(release).constData(), 0600), 0);
    const QString program = folder.filePath(QStringLiteral("application"));
    // Fields 5 and 6 of its stat are its process group and session; SigIgn the signals it ignores.
    TestSupport::WriteFile(program, QStringLiteral("#!/bin/sh\nset -- $(cat /proc/$$/stat)\n"
                                                   "ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)\n"
                                                   "echo \"$1 $5 $6 $ignored\" > '%1.new' && mv '%1.new' '%1'\n"
                                                   "read line < '%2'\n")
                                        .arg(facts, release)
                                        .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    struct sigaction ignore
    {
    };
    struct sigaction previous
    {
    };
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    const QVResult<void> launched = Platform::XDesktop::Current().LaunchApplication(program);
    ::sigaction(SIGPIPE, &previous, nullptr);
    ASSERT_TRUE(launched.ok()) << launched.error().toStdString();

    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return QFileInfo::exists(facts); }, 60));
    QFile file(facts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList words = QString::fromLatin1(file.readAll()).simplified().split(u' ');
    ASSERT_EQ(words.size(), 4) << words.join(u' ').toStdString();
    const qint64 pid = words[0].toLongLong();
    EXPECT_EQ(words[1].toLongLong(), pid) << "it leads a process group of its own";
    EXPECT_NE(words[1].toLongLong(), qint64(::getpgrp()));
    EXPECT_EQ(words[2].toLongLong(), qint64(::getsid(0))) << "it stays in the engine's session";
    bool ok = false;
    const qulonglong ignored = words[3].toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << words[3].toStdString();
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE is not left ignored";

    // Ends once the pipe has had a writer and lost it.
    const int fd = ::open(QFile::encodeName(release).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }, 60))
        << "an ended application is collected";

    const QVResult<void> missing =
        Platform::XDesktop::Current().LaunchApplication(folder.filePath(QStringLiteral("not there")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("Cannot launch \""))) << missing.error().toStdString();
}

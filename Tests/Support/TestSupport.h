// Shared test support: every test process runs in a fresh temporary HOME with its own XDG
// folders, TZ=UTC and LANG=C.UTF-8, as the engine.
#pragma once

#include <functional>
#include <ostream>
#include <memory>

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "Platform/Clock.h"
#include "Platform/QVResult.h"

// Failure messages show texts as text rather than as bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A text from UTF-8 source characters, as the tests write their cases.
inline QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

namespace TestSupport
{
// Passes a result through, copying a failure's message to `error` for the test's own message.
template <typename T>
QVResult<T> KeepError(QVResult<T> result, QString* error)
{
    if (!result && error)
        *error = result.error();
    return result;
}


// The temporary folder that holds this test process's HOME and XDG folders.
QString TestRoot();

// Runs the main loop until `predicate` holds or `timeoutSeconds` of real time pass.
bool RunMainLoopUntil(const std::function<bool()>& predicate, double timeoutSeconds = 5.0);
// Runs what is already queued for the main thread (posted work, timers due), without waiting.
void RunPendingEvents();

// The path of a file under Tests/Fixtures.
QString Fixture(const QString& name);

// The built engine program, for end-to-end tests that start it.
QString EngineProgram();
// The built editor program (test programs that start it depend on it).
QString EditorProgram();

// Reads a whole file as bytes (empty when missing).
QByteArray ReadFile(const QString& path);
bool WriteFile(const QString& path, const QByteArray& bytes);

// Installs a virtual clock for the scope of the object.
class ScopedTestClock
{
public:
    ScopedTestClock();
    ~ScopedTestClock();
    Platform::TestClock& operator*() { return *mClock; }
    Platform::TestClock* operator->() { return mClock.get(); }
    void Advance(double seconds) { mClock->Advance(seconds); }

private:
    std::shared_ptr<Platform::TestClock> mClock;
};

// The argument that gives a dbus-daemon the tests' own bus configuration
// (Tests/Support/Bus/session.conf): a session bus that starts on demand only the services in
// the tests' own folder, never the machine's portals, keyrings or other desktop services. Every
// bus a test starts takes it, as scripts/test.sh's does.
QString PrivateBusConfigArgument();

// A private session bus for the whole test process, of the configuration above: started on
// first use, its address put in DBUS_SESSION_BUS_ADDRESS (before anything connects), stopped at
// exit. False when no dbus-daemon can be started.
bool PrivateBus();

// Whether the tests run under CI (CI=true), where a missing session bus is a failure.
bool RequiresPrivateBus();

// Runs the work already queued for the main thread, then posts a marker on this process's bus
// connection and runs the main loop until the marker itself comes back. A connection's
// messages arrive in the order they were sent, so everything this process posted before the
// call (notifications, calls to objects it serves) has been delivered by then; what a receiver
// posts in answer needs another drain. Messages from other processes are not covered: wait for
// their own event. False when the marker did not come back.
[[nodiscard]] bool DrainBus();

// Puts `object` (its slots) on the private bus at `path` under the name `service`, standing in
// for another program the code under test calls, until it goes out of scope.
class ServedOnPrivateBus
{
public:
    ServedOnPrivateBus(QObject* object, QString path, QString service);
    ~ServedOnPrivateBus();
    ServedOnPrivateBus(const ServedOnPrivateBus&) = delete;
    ServedOnPrivateBus& operator=(const ServedOnPrivateBus&) = delete;
    // False when the object or the name could not be put on the bus.
    explicit operator bool() const { return mServed; }

private:
    QString mPath;
    QString mService;
    bool mServed = false;
};

// Two-process tests: a child is this same test program started with the name of a function
// registered with QV_TEST_CHILD; it shares the test root, so HOME and XDG folders are the same.
using ChildFunction = std::function<int(const QStringList& arguments)>;
bool RegisterChild(const char* name, ChildFunction function);
std::unique_ptr<QProcess> StartChild(const QString& name, const QStringList& arguments = {});
// Entry for main(): runs a registered child when the arguments ask for one.
bool MaybeRunChild(int argc, char** argv, int* exitCode);

} // namespace TestSupport

// In SetUp or a test body: starts the private bus, or skips (fails under CI) without one.
#define QV_REQUIRE_PRIVATE_BUS()                                                                             \
    do                                                                                                        \
    {                                                                                                         \
        if (!::TestSupport::PrivateBus())                                                                     \
        {                                                                                                     \
            if (::TestSupport::RequiresPrivateBus())                                                          \
                GTEST_FAIL() << "no dbus-daemon, and CI=true requires the session bus";                       \
            else                                                                                              \
                GTEST_SKIP() << "no dbus-daemon";                                                             \
        }                                                                                                     \
    } while (false)

#define QV_TEST_CHILD(name)                                                                                  \
    static int name##ChildBody(const QStringList& arguments);                                               \
    static const bool name##ChildRegistered = ::TestSupport::RegisterChild(#name, name##ChildBody);          \
    static int name##ChildBody(const QStringList& arguments)

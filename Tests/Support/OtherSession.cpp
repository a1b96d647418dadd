#include "OtherSession.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "OutsidePrograms.h"
#include "TestSupport.h"

namespace TestSupport
{
// The accessibility bus's launcher as a program asks it for the bus.
class AccessibilityBusLauncher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    explicit AccessibilityBusLauncher(QString address) : mAddress(std::move(address)) {}

public slots:
    QString GetAddress() const { return mAddress; }

private:
    QString mAddress;
};

namespace
{
const char* const kFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                        "TMPDIR"};

// Copies the files below `from` to the same places below `to`, leaving out the folders in `skip`.
bool CopyTree(const QString& from, const QString& to, const QStringList& skip)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        const QString path = files.next();
        if (std::any_of(skip.begin(), skip.end(), [&](const QString& folder) { return path.startsWith(folder + u'/'); }))
            continue;
        const QString target = to + path.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}
} // namespace

OtherSession::OtherSession(const QString& name) : mRoot(TestRoot() + u'/' + name)
{
}

OtherSession::~OtherSession()
{
    if (!mConnectionName.isEmpty())
    {
        mAccessibilityBus.reset();
        QDBusConnection::disconnectFromBus(mConnectionName);
    }
    if (mBus.state() == QProcess::NotRunning)
        return;
    mBus.terminate();
    if (!mBus.waitForFinished(10000))
        mBus.kill();
}

QString OtherSession::Path(const QString& ours) const
{
    const QString root = TestRoot();
    return ours.startsWith(root + u'/') ? mRoot + ours.mid(root.size()) : ours;
}

::testing::AssertionResult OtherSession::Start()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.startsWith(TestRoot() + u'/'))
        return ::testing::AssertionFailure() << "the test's HOME is not in its own folder";
    // A session of the same name that an earlier test of the process made is not this one.
    if (!QDir(mRoot).removeRecursively())
        return ::testing::AssertionFailure() << "an earlier " << mRoot.toStdString() << " stays";
    // What the user set up is copied; what the test's programs logged or cached is not.
    if (!CopyTree(home, Path(home),
                  {qEnvironmentVariable("XDG_STATE_HOME"), qEnvironmentVariable("XDG_CACHE_HOME")}))
        return ::testing::AssertionFailure() << "the test's files were not copied to " << mRoot.toStdString();
    mEnvironment = QProcessEnvironment();
    for (const char* name : kFolderVariables)
    {
        const QString path = Path(qEnvironmentVariable(name));
        if (!QDir().mkpath(path))
            return ::testing::AssertionFailure() << "no folder " << path.toStdString();
        mEnvironment.insert(QString::fromLatin1(name), path);
    }
    const QString runtime = mRoot + QStringLiteral("/run");
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return ::testing::AssertionFailure() << "no folder " << runtime.toStdString();
    mEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    // What the bus starts on demand runs in the session too.
    QProcessEnvironment busEnvironment = QProcessEnvironment::systemEnvironment();
    busEnvironment.insert(mEnvironment);
    busEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    mBus.setProcessEnvironment(busEnvironment);
    mBus.start(OutsideProgram("dbus-daemon"),
               {PrivateBusConfigArgument(), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!mBus.waitForStarted(30000))
        return ::testing::AssertionFailure() << "the session's bus did not start: " << mBus.errorString().toStdString();
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains('\n') && mBus.state() == QProcess::Running && timer.elapsed() < 30000)
    {
        mBus.waitForReadyRead(100);
        output += mBus.readAllStandardOutput();
    }
    mBusAddress = output.left(output.indexOf('\n')).trimmed();
    if (mBusAddress.isEmpty())
        return ::testing::AssertionFailure() << "the session's bus gave no address";
    mEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(mBusAddress));
    return ::testing::AssertionSuccess();
}
} // namespace TestSupport

namespace TestSupport
{
::testing::AssertionResult OtherSession::ShareAccessibilityBus(const QString& address)
{
    if (mBusAddress.isEmpty())
        return ::testing::AssertionFailure() << "the session has not started";
    mConnectionName = QStringLiteral("other session ") + mRoot;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(mBusAddress), mConnectionName);
    if (!bus.isConnected())
        return ::testing::AssertionFailure() << "the session's bus cannot be reached";
    mAccessibilityBus = std::make_unique<AccessibilityBusLauncher>(address);
    if (!bus.registerObject(QStringLiteral("/org/a11y/bus"), mAccessibilityBus.get(), QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.a11y.Bus")))
        return ::testing::AssertionFailure() << "org.a11y.Bus could not be served on the session's bus";
    mEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return ::testing::AssertionSuccess();
}
} // namespace TestSupport

#include "OtherSession.moc"

#include "AccessibleTestApplication.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

#include "OutsidePrograms.h"
#include "TestSupport.h"

namespace TestSupport
{

QString AccessibilityBusProblem()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->activatableServiceNames().value().contains(QStringLiteral("org.a11y.Bus")))
        return QStringLiteral("the session bus cannot start the accessibility bus (at-spi2-core)");
    return {};
}

const char* ToolkitName(AccessibleToolkit toolkit)
{
    return toolkit == AccessibleToolkit::Gtk ? "GTK" : "Qt";
}

QString GtkTestProgramProblem()
{
    // The Debian interpreter, which has the Debian-packaged binding (another python3 on PATH may
    // not).
    QProcess probe;
    probe.start(OutsideProgram("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0'); "
                                                      "from gi.repository import Gtk")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("the GTK test program cannot start: /usr/bin/python3 lacks GTK 3 "
                              "(python3-gi, gir1.2-gtk-3.0)");
    return {};
}

QString AccessibleTestExecutable(AccessibleToolkit toolkit)
{
    return QFileInfo(toolkit == AccessibleToolkit::Gtk ? OutsideProgram("/usr/bin/python3")
                                                       : QStringLiteral(QV_ACCESSIBLE_TEST_APP))
        .canonicalFilePath();
}

AccessibleTestApplication::AccessibleTestApplication(const QString& display, const QStringList& arguments,
                                                     AccessibleToolkit toolkit)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // GTK 3 loads its bridge whenever the accessibility bus is there; settings stay in memory
    // rather than look for a settings service the private bus does not have.
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    mProcess.setProcessEnvironment(environment);
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&mProcess, &QProcess::readyReadStandardOutput, [this] { ReadLines(); });
    if (toolkit == AccessibleToolkit::Gtk)
        mProcess.start(OutsideProgram("/usr/bin/python3"),
                       QStringList{QStringLiteral(QV_GTK_ACCESSIBLE_TEST_APP)} + arguments);
    else
        mProcess.start(QStringLiteral(QV_ACCESSIBLE_TEST_APP), arguments);
}

AccessibleTestApplication::~AccessibleTestApplication()
{
    Stop();
}

void AccessibleTestApplication::Stop()
{
    if (mProcess.state() == QProcess::NotRunning)
        return;
    mProcess.terminate();
    if (!mProcess.waitForFinished(5000))
    {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
}

void AccessibleTestApplication::ReadLines()
{
    mPending += mProcess.readAllStandardOutput();
    for (qsizetype end; (end = mPending.indexOf('\n')) >= 0;)
    {
        mLines << QString::fromUtf8(mPending.left(end));
        mPending.remove(0, end + 1);
    }
}

QStringList AccessibleTestApplication::Lines()
{
    ReadLines();
    return mLines;
}

qsizetype AccessibleTestApplication::Count(const QString& line)
{
    ReadLines();
    return mLines.count(line);
}

::testing::AssertionResult AccessibleTestApplication::WaitForLine(const QString& line, double seconds)
{
    if (RunMainLoopUntil([&] { return Lines().contains(line) || mProcess.state() == QProcess::NotRunning; }, seconds) &&
        mLines.contains(line))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the test program did not say \"" << line.toStdString() << "\"; it said: "
                                         << mLines.join(QStringLiteral(" | ")).toStdString();
}

::testing::AssertionResult AccessibleTestApplication::WaitUntilReady(double seconds)
{
    if (!mProcess.waitForStarted(10000))
        return ::testing::AssertionFailure() << "the test program did not start: " << mProcess.errorString().toStdString();
    return WaitForLine(QStringLiteral("ready"), seconds);
}

} // namespace TestSupport

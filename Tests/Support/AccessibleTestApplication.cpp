#include "AccessibleTestApplication.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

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

AccessibleTestApplication::AccessibleTestApplication(const QString& display, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    mProcess.setProcessEnvironment(environment);
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&mProcess, &QProcess::readyReadStandardOutput, [this] { ReadLines(); });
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

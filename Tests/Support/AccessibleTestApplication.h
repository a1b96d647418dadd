// The Qt Widgets test program (Tests/Support/AccessibleTestApp) run by a test on its private X
// server and session bus, with Qt's accessibility bridge switched on, so that its controls can be
// read through the accessibility bus as another application's. What it reports on standard
// output is collected line by line.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace TestSupport
{

// The accessibility bus on the private session bus, or why a test cannot run (empty when it can).
QString AccessibilityBusProblem();

class AccessibleTestApplication
{
public:
    // Starts the program on `display` (":N"); `arguments` as the program's header describes.
    explicit AccessibleTestApplication(const QString& display, const QStringList& arguments = {});
    ~AccessibleTestApplication();
    AccessibleTestApplication(const AccessibleTestApplication&) = delete;
    AccessibleTestApplication& operator=(const AccessibleTestApplication&) = delete;

    // Waits for its "ready" line (its window is shown).
    ::testing::AssertionResult WaitUntilReady(double seconds = 20);
    // Waits until it has said `line`.
    ::testing::AssertionResult WaitForLine(const QString& line, double seconds = 10);
    QStringList Lines();
    // Ends the program (SIGTERM, then SIGKILL) and waits for it.
    void Stop();
    qint64 ProcessIdentifier() const { return mProcess.processId(); }

private:
    void ReadLines();

    QProcess mProcess;
    QByteArray mPending;
    QStringList mLines;
};

} // namespace TestSupport

// In a test body: a private session bus that can start the accessibility bus, or the test is
// skipped (failed where X11 is required) with the reason.
#define QV_REQUIRE_ACCESSIBILITY_BUS()                                                                       \
    QV_REQUIRE_PRIVATE_BUS();                                                                                \
    if (const QString problem = TestSupport::AccessibilityBusProblem(); !problem.isEmpty())                  \
    {                                                                                                        \
        if (qEnvironmentVariableIsSet("QV_REQUIRE_X11"))                                                     \
            GTEST_FAIL() << problem.toStdString();                                                           \
        GTEST_SKIP() << problem.toStdString();                                                               \
    }

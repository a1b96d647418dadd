// The test programs of Tests/Support/AccessibleTestApp run by a test on its private X server and
// session bus, with their toolkit's accessibility bridge switched on, so that their controls can
// be read through the accessibility bus as another application's: the Qt Widgets program, and a
// GTK 3 program (PyGObject) with the same menus and buttons in GTK's shape. What a program reports
// on standard output is collected line by line.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace TestSupport
{

// The accessibility bus on the private session bus, or why a test cannot run (empty when it can).
QString AccessibilityBusProblem();

enum class AccessibleToolkit
{
    Qt,
    Gtk,
};
const char* ToolkitName(AccessibleToolkit toolkit);
// The executable the program's process runs, links resolved: the Qt program's own, or the Python
// interpreter that runs the GTK one.
QString AccessibleTestExecutable(AccessibleToolkit toolkit);
// Why the GTK program cannot start here (its Python binding or GTK 3 is missing); empty when it can.
QString GtkTestProgramProblem();

class AccessibleTestApplication
{
public:
    // Starts the program on `display` (":N"); `arguments` as the program's header describes.
    explicit AccessibleTestApplication(const QString& display, const QStringList& arguments = {},
                                       AccessibleToolkit toolkit = AccessibleToolkit::Qt);
    ~AccessibleTestApplication();
    AccessibleTestApplication(const AccessibleTestApplication&) = delete;
    AccessibleTestApplication& operator=(const AccessibleTestApplication&) = delete;

    // Waits for its "ready" line (its window is shown).
    ::testing::AssertionResult WaitUntilReady(double seconds = 20);
    // Waits until it has said `line`.
    ::testing::AssertionResult WaitForLine(const QString& line, double seconds = 10);
    QStringList Lines();
    // How many times it has said `line`.
    qsizetype Count(const QString& line);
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

// In a test body: the GTK test program can start, or the test is skipped (failed where X11 is
// required) with the reason.
#define QV_REQUIRE_GTK_TEST_PROGRAM()                                                                        \
    if (const QString problem = TestSupport::GtkTestProgramProblem(); !problem.isEmpty())                    \
    {                                                                                                        \
        if (qEnvironmentVariableIsSet("QV_REQUIRE_X11"))                                                     \
            GTEST_FAIL() << problem.toStdString();                                                           \
        GTEST_SKIP() << problem.toStdString();                                                               \
    }

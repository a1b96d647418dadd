// The browser actions in a macro file written by an independent tool (the fixture's generator
// uses Python's plistlib) run in the engine against a headless Chromium that the test starts
// with a DevTools port on loopback: a tab opens on a page of the test's, a form is filled and
// submitted, page JavaScript runs, and fields arrive in variables, read back over the bus.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Defines/QVPreferences.h"
#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

namespace
{
QString BusText(const QString& method, const QString& direct)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(method, {{kBusDirectKey, direct}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}
} // namespace

TEST(EngineBrowserActions, AMacroFillsAndSubmitsAFormInChromium)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString program = QStandardPaths::findExecutable(OutsideProgram("chromium"));
    if (program.isEmpty())
    {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "chromium is not installed";
        GTEST_SKIP() << "chromium is not installed";
    }
    const QString home = QDir::homePath();
    QFile page(home + QStringLiteral("/browser-form.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(R"(<html><head><meta charset="utf-8"><title>Engine Form</title></head><body><form action="browser-done.html">
<a href="#clicked">Go on</a><textarea name="who">start</textarea><input type="checkbox" name="box" checked>
<input type="radio" name="pick" value="a"><input type="radio" name="pick" value="b" checked>
</form></body></html>)");
    page.close();
    QFile done(home + QStringLiteral("/browser-done.html"));
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.write("<html><head><title>Submitted</title></head></html>");
    done.close();

    QTemporaryDir profile;
    QProcess browser;
    browser.start(program, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                            QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                            QStringLiteral("--remote-debugging-port=0"),
                            QStringLiteral("--remote-debugging-address=127.0.0.1"),
                            QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("about:blank")});
    QString seen;
    const QRegularExpression listening(QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            seen += QString::fromUtf8(browser.readAllStandardError());
            return listening.match(seen).hasMatch() || browser.state() == QProcess::NotRunning;
        },
        30));
    const QRegularExpressionMatch match = listening.match(seen);
    ASSERT_TRUE(match.hasMatch()) << seen.toStdString();
    QVPreferences::Set(QVPreferences::kBrowserDevToolsEndpointID, QStringLiteral("127.0.0.1:") + match.captured(1));
    // A cold browser's first evaluations take longer than the engine's default wait.
    QVPreferences::Set(QVPreferences::kTokenTimeoutID, QStringLiteral("10"));

    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/BrowserMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Browser%20Main")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        []
        {
            return QVEngineBusService::OtherEngineIsRunning() &&
                   BusText(QStringLiteral("GetVariable"), QStringLiteral("Browser Done")) == u"yes";
        },
        45));
    const struct
    {
        const char* variable;
        const char* expected;
    } cases[] = {
        {"Page URL", ""},
        {"After Reset", "start"},
        {"Field Read", "typed by the \"engine\" \u00e9"},
        {"Page State", "Titled by the \"engine\" \u00e9 false"},
        {"Page Script", "who the \"engine\" \u00e9"},
        {"Clicked", "#clicked"},
        {"Submitted", "Submitted?who=typed+by+the+%22engine%22+%C3%A9&pick=a"},
        {"Again", "Engine Form?again"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variable);
        const QString value = BusText(QStringLiteral("GetVariable"), QString::fromLatin1(c.variable));
        if (*c.expected)
            EXPECT_EQ(value, QString::fromUtf8(c.expected)) << value.toStdString();
        else
            EXPECT_TRUE(value.endsWith(QStringLiteral("/browser-form.html"))) << value.toStdString();
    }
    // Every action succeeded: the log names none that failed.
    for (const QString& line : TestSupport::LogLines())
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("Action 8\\d\\d failed")))) << line.toStdString();
    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
    browser.kill();
    browser.waitForFinished(10000);
}

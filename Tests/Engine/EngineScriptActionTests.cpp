// Script actions in a macro file written by an independent tool (the fixture's generator uses
// Python's plistlib) run in the engine: shell scripts from text and from a file, input from a
// variable, results to a variable (trimmed or not, standard error merged, empty), the clipboard
// and a file; one runs on alone; failures go on or report their text; a missing file fails; the
// kinds without a runner here fail with their line.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

namespace
{
QString BusText(const QString& method, const QString& direct)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(method, {{kBusDirectKey, direct}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

bool WriteFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.setPermissions(permissions);
}
} // namespace

TEST(EngineScriptActions, ScriptsRunAndTheirResultsArriveWhereTheySay)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString home = QDir::homePath();
    QFile::remove(home + QStringLiteral("/script-output.txt"));
    // CR LF line ends in the user's own file are the user's business: this one has none.
    ASSERT_TRUE(WriteFile(home + QStringLiteral("/script-action.sh"),
                          "#!/bin/sh\nprintf 'file says %s in %s' \"$QVVAR_Greeting\" \"$PWD\"\n",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/ScriptMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Scripts%20Main")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        []
        {
            return QVEngineBusService::OtherEngineIsRunning() &&
                   BusText(QStringLiteral("GetVariable"), QStringLiteral("Scripts Done")) == u"yes";
        },
        30));
    const struct
    {
        const char* method;
        const char* direct;
        const char* expected;
    } cases[] = {
        {"GetVariable", "Text Result", "hello world from Scripts Main"},
        {"GetVariable", "File Result", "file says world in /"},
        {"GetVariable", "Upper Result", "LINE ONE\nLINE TWO"},
        {"ProcessTokens", "%SystemClipboard%", "clip-text"},
        {"GetVariable", "Err Result", "err"},
        {"GetVariable", "Empty Result", ""},
        {"GetVariable", "Untrimmed Result", "keep\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direct);
        EXPECT_EQ(BusText(QString::fromLatin1(c.method), QString::fromLatin1(c.direct)),
                  QString::fromUtf8(c.expected));
    }
    QFile output(home + QStringLiteral("/script-output.txt"));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.readAll(), QByteArray("file-text"));

    const QStringList log = TestSupport::LogLines();
    const auto logged = [&](const QString& text)
    { return std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.endsWith(text); }); };
    EXPECT_TRUE(logged(QStringLiteral("Action 901 failed: Task failed with status 1")));
    EXPECT_TRUE(logged(QStringLiteral("Action 902 failed: Execute Shell Script failed with script error: "
                                      "something broke")));
    // The temporary file's path never shows: the text script is named as such.
    EXPECT_TRUE(logged(QStringLiteral("Action 908 failed: Execute Shell Script failed with script error: "
                                      "text-script went wrong")));
    EXPECT_TRUE(logged(QStringLiteral("Execute Shell Script Exception")));
    EXPECT_TRUE(logged(QStringLiteral("Action 909 failed: Task failed with status 1")));
    EXPECT_TRUE(logged(QStringLiteral("Action 903 failed: AppleScript is not available on this system")));
    EXPECT_TRUE(logged(QStringLiteral("Action 904 failed: JavaScript for Automation is not available on this system")));
    EXPECT_TRUE(logged(QStringLiteral("Action 905 failed: Swift is not available on this system")));
    EXPECT_TRUE(logged(QStringLiteral("Action 906 failed: Shortcuts is not available on this system")));
    EXPECT_TRUE(logged(QStringLiteral("Action 907 failed: Automator Workflow is not available on this system")));
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

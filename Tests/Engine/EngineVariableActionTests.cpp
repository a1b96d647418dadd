// One action of each variable, JSON, dictionary and keychain type, in a macro file written by an
// independent tool (the fixture's generator uses Python's plistlib), runs in the engine against
// the test's own keyring; each result is read back over the bus, and the stored password by
// the keyring's own command-line tool.
#include <gtest/gtest.h>

#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateKeyring.h"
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

TEST(EngineVariableActions, EachTypeRunsAndItsResultIsThere)
{
    QV_REQUIRE_PRIVATE_KEYRING();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/VariableMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Variables%20Main")));
    // The macro's last action marks the end.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        []
        {
            return QVEngineBusService::OtherEngineIsRunning() &&
                   BusText(QStringLiteral("GetVariable"), QStringLiteral("Variables Done")) == u"yes";
        },
        30));
    EXPECT_TRUE(TestSupport::LogLines().contains(QStringLiteral("Passwords: secret-service")));
    const struct
    {
        const char* method;
        const char* direct;
        const char* expected;
    } cases[] = {
        {"GetVariable", "Text Result", "a,x,c!"},
        {"GetVariable", "Calculation Result", "0.67"},
        {"GetVariable", "EngineName", "Ann"},
        {"GetVariable", "EngineTags", R"(["a","b"])"},
        {"GetVariable", "Engine Document", R"({"person":{"name":"Bo"}})"},
        {"ProcessTokens", "%Dictionary[Engine Dictionary,Colour]%", "red"},
        {"ProcessTokens", "%Dictionary[Engine Dictionary,Size]%", "Ann large"},
        {"GetVariable", "Read Back", "engine Ann secret"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direct);
        EXPECT_EQ(BusText(QString::fromLatin1(c.method), QString::fromLatin1(c.direct)),
                  QString::fromUtf8(c.expected));
    }
    QProcess tool;
    tool.start(OutsideProgram("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("service"), QStringLiteral("Quavrel Engine Test"),
                QStringLiteral("account"), QStringLiteral("ann")});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("engine Ann secret"));
    // The password never reaches the log.
    for (const QString& line : TestSupport::LogLines())
        EXPECT_FALSE(line.contains(QStringLiteral("Ann secret"))) << line.toStdString();
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

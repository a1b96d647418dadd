// The URL, open and password-manager actions in the engine: a macro file written by an
// independent tool has a macro per action type; Get URL fetches a JSON body from a loopback
// server into a variable read back over the bus, and the opening actions reach a desktop entry
// of the test's own whose program records what it was given.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "Actions/DesktopEntryRecorder.h"
#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "EnginePreferences.h"
#include "LoopbackDataServer.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using namespace DesktopEntryRecorder;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString VariableInEngineWebAction(const QString& name)
{
    const QVResult<QVariant> answer =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

bool RunMacro(const char* uid, const QString& word)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{"UID", uid}});
    return RunMainLoopUntil([&] { return VariableInEngineWebAction(QStringLiteral("Web Done")) == word; }, 20);
}
} // namespace

TEST(EngineWebActions, EachActionTypeRunsInTheEngine)
{
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    InstallRecorder({"x-scheme-handler/qvtest", "text/plain", "x-scheme-handler/onepassword7"});
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/WebWork")));
    ASSERT_TRUE(TestSupport::WriteFile(QDir::homePath() + QStringLiteral("/WebWork/open me.txt"), "text"));
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/metadata/V1")));
    ASSERT_TRUE(TestSupport::WriteFile(QDir::homePath() +
                                           QStringLiteral("/metadata/V1/V1_U1.onepassword-item-metadata"),
                                       R"({"itemTitle":"Bank","uuid":"U1","vaultUUID":"VAULT"})"));
    TestSupport::WriteEnginePreferences(
        {{QStringLiteral("OnePasswordJSONPath"), QStringLiteral("~/metadata")}});
    TestSupport::DataServer server;
    server.Serve(QStringLiteral("/data.json"), R"({"answer": 42, "list": [1, 2]})");

    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/WebMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Web%20Selection")));
    ASSERT_TRUE(TestSupport::WaitUntilEngineServes(engine));
    // The URL it was started with runs the selection macro, which may still be running as the
    // engine serves: the runs below start once it has ended, or it could overwrite their word.
    ASSERT_TRUE(RunMainLoopUntil([] { return VariableInEngineWebAction(QStringLiteral("Web Done")) == "selection"; },
                                 TestSupport::kColdStartSeconds));
    const QString port = server.Base().section(u':', 2).section(u'/', 0, 0);
    ASSERT_TRUE(
        QVEngineBusService::Call(QStringLiteral("SetVariable"), {{kBusDirectKey, QStringLiteral("Web Port")},
                                                                 {QStringLiteral("to"), port}}));

    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000501", QStringLiteral("get")));
    EXPECT_EQ(VariableInEngineWebAction(QStringLiteral("Web JSON")), QStringLiteral(R"({"answer": 42, "list": [1, 2]})"));
    EXPECT_EQ(server.Requests(QStringLiteral("/data.json")), 1);

    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000502", QStringLiteral("url")));
    EXPECT_EQ(NextRecording(), QStringList{"qvtest:from-the-engine"});
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000503", QStringLiteral("file")));
    EXPECT_EQ(NextRecording(), QStringList{QDir::homePath() + QStringLiteral("/WebWork/open me.txt")});
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000506", QStringLiteral("bookmark")));
    EXPECT_EQ(NextRecording(), QStringList{"onepassword7://open_and_fill/VAULT/U1"});
    // These two open nothing here and go on to the end of their macros.
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000504", QStringLiteral("selection")));
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000505", QStringLiteral("pane")));
    EXPECT_FALSE(QFile::exists(Recorded()));

    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

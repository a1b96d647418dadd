// Notifications and push messages from the engine started as a user starts it: a macro file
// written by an independent tool shows a Display Notification and a legacy Growl notification,
// fails an action that notifies on failure, and sends a push message. A notification server
// (python3-dbusmock's notification_daemon) on the private session bus records what it was sent;
// the push service is a loopback server, whose request Python's own json module reads.
#include <gtest/gtest.h>

#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EnginePreferences.h"
#include "LoopbackDataServer.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "SessionBusMock.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString EngineVariable(const QString& name)
{
    const QVResult<QVariant> answer =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

// The keys of a JSON object and two of its members, as Python reads them.
QString ReadByPython(const QByteArray& json)
{
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys\n"
                                 "d = json.load(sys.stdin)\n"
                                 "print(','.join(d), d['message'], d['html'], sep='|')\n")});
    python.write(json);
    python.closeWriteChannel();
    RunMainLoopUntil([&] { return python.state() == QProcess::NotRunning; }, 20);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(EngineNotifications, DisplayGrowlFailureAndPushReachTheirServers)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::SessionBusMock notifications;
    ASSERT_TRUE(notifications.Start(QStringLiteral("notification_daemon"), QStringLiteral("org.freedesktop.Notifications"),
                                    QStringLiteral("/org/freedesktop/Notifications")));
    TestSupport::DataServer push;
    push.Serve(QStringLiteral("/1/messages.json"), R"({"status":1,"request":"e460545a-8e00-4b38-b7b9-2e6c5eb2f1c9"})");
    TestSupport::WriteEnginePreferences({{QStringLiteral("PushoverAPIAddress"), push.Origin()}});

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.fixture = QStringLiteral("Engine/NotificationMacros.plist")}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{"UID", "5B1F3A70-0000-4000-8000-000000000701"}});
    ASSERT_TRUE(RunMainLoopUntil([] { return EngineVariable(QStringLiteral("Notify Done")) == QStringLiteral("yes"); }, 30));
    ASSERT_TRUE(notifications.WaitForCalls(QStringLiteral("Notify"), 3));

    QStringList shown;
    for (const auto& call : notifications.Calls(QStringLiteral("Notify")))
    {
        EXPECT_EQ(call.arguments.value(0).toString(), QStringLiteral("Quavrel"));
        QString line = call.arguments.value(3).toString() + u'|' + call.arguments.value(4).toString();
        const QVariantMap hints = call.arguments.value(6).toMap();
        if (hints.contains(QStringLiteral("sound-name")))
            line += u'|' + hints.value(QStringLiteral("sound-name")).toString();
        shown << line;
    }
    ASSERT_EQ(shown.size(), 3) << shown.join(u'\n').toStdString();
    // The server reads markup, so the text arrives escaped; the subtitle leads the body.
    EXPECT_EQ(shown[0], QStringLiteral("Hello Ann|From the engine\nText with &lt;b&gt; &amp; more|message-new-instant"));
    EXPECT_EQ(shown[1], QStringLiteral("Growl title|Growl text"));
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Action Failed|Read File action failed")))
        << shown[2].toStdString();
    const QString inMacro = QStringLiteral("no such file (macro “Notify Main”");
    EXPECT_TRUE(shown[2].contains(inMacro)) << shown[2].toStdString();

    ASSERT_EQ(push.Requested().size(), 1u);
    EXPECT_EQ(push.Requested()[0].method, "POST");
    EXPECT_EQ(ReadByPython(push.Requested()[0].body),
              QStringLiteral("html,message,priority,timestamp,title,token,user|Pushed for Ann|1"));
    EXPECT_TRUE(engine.Quit());
}

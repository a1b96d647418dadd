// Mail, messages, calendars and the location from the engine started as a user starts it: a
// macro file written by an independent tool opens a new mail, sets a mail status, sends an SMS,
// creates a calendar event and gets the location into a variable. The mail handler is a desktop
// entry of the test's own, whose URL Python's urllib.parse reads back; GeoClue2 is our dbusmock
// template on a private system bus; the failures are read from the log and the variable over
// the engine's bus.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "Actions/DesktopEntryRecorder.h"
#include "Engine/QVEngineBusService.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateSystemBus.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kGeoClue = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

QString EngineVariable(const QString& name)
{
    const QVResult<QVariant> answer =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

// The query of a mailto URL as Python reads it: name → values.
QJsonObject QueryByPython(const QString& url)
{
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, urllib.parse\n"
                                 "u = urllib.parse.urlsplit(sys.argv[1])\n"
                                 "print(json.dumps(urllib.parse.parse_qs(u.query)))\n"),
                  url});
    RunMainLoopUntil([&] { return python.state() == QProcess::NotRunning; }, 20);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QStringList Values(const QJsonObject& query, const char* name)
{
    QStringList values;
    for (const QJsonValue& value : query.value(QLatin1String(name)).toArray())
        values << value.toString();
    return values;
}
} // namespace

TEST(EngineDesktopServices, MailOpensTheComposerTheOthersFailClearlyAndTheLocationIsStored)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    ASSERT_TRUE(bus.StartTemplate(TestSupport::Fixture(QStringLiteral("dbusmock/geoclue2.py")), kGeoClue));
    DesktopEntryRecorder::InstallRecorder({"x-scheme-handler/mailto"});

    TestSupport::EngineOnX11 engine;
    engine.AddEnvironment(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.fixture = QStringLiteral("Engine/DesktopServicesMacros.plist")}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{"UID", "5B1F3A70-0000-4000-8000-000000001121"}});

    // The mail reaches the handler as one URL, its subject's line break inside the subject.
    const QJsonObject query = QueryByPython(DesktopEntryRecorder::NextRecording().value(0));
    EXPECT_EQ(Values(query, "to"), (QStringList{R"(Ann "A" Lee <ann@x.org>)", "bob@y.org"}));
    EXPECT_EQ(Values(query, "subject"), QStringList{"Minutes\r\nBcc: mallory@x.org"});
    EXPECT_EQ(Values(query, "body"), QStringList{"Dear all,\r\nsee you."});
    EXPECT_FALSE(query.contains(QStringLiteral("bcc")));

    // The engine's location client asks as itself, then gets one close fix.
    const auto clientState = [&]
    { return bus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("ClientState")).arguments().value(0).toString(); };
    ASSERT_TRUE(RunMainLoopUntil([&] { return clientState() == QStringLiteral("quavrel-engine|6|active"); }, 30));
    bus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("UpdateLocation"), {51.5, -0.12, 50.0});
    ASSERT_TRUE(RunMainLoopUntil([] { return EngineVariable(QStringLiteral("Desktop Done")) == QStringLiteral("yes"); }, 30));
    EXPECT_EQ(EngineVariable(QStringLiteral("Desktop Where")), QStringLiteral("51.500000,-0.120000"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return clientState() == QStringLiteral("quavrel-engine|6|stopped"); }, 10));

    QStringList lines;
    const QStringList expected{
        QStringLiteral("Set Mail Status failed, mail is not available on this system"),
        QStringLiteral("Sending messages is not available on this system"),
        QStringLiteral("Create Calendar Event failed, calendars are not available on this system"),
    };
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            lines = TestSupport::LogLines();
            for (const QString& text : expected)
                if (lines.filter(text).isEmpty())
                    return false;
            return true;
        },
        10))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(engine.Quit());
}

// The engine registers its remote triggers with a relay on loopback and runs the macro a relay
// message names, with the message's decoded value.
#include <gtest/gtest.h>

#include <QProcess>
#include <QWebSocket>
#include <QWebSocketServer>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "EnginePreferences.h"
#include "LogTestSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{

const QString kFullName = QStringLiteral("abcdefgh/Remote-Test");

QVariant RemoteMacroFile()
{
    const QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("Remote")},
                              {QStringLiteral("Name"), kFullName},
                              {QStringLiteral("Shared"), true}};
    const QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("SetVariableToText")},
                             {QStringLiteral("Variable"), QStringLiteral("Remote Value")},
                             {QStringLiteral("Text"), QStringLiteral("got %TriggerValue%")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Remote Macro")},
                            {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000C1")},
                            {QStringLiteral("Triggers"), QVariantList{trigger}},
                            {QStringLiteral("Actions"), QVariantList{action}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000C001")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Remote")},
                                  {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000C0")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
}

QString VariableInEngineRemoteTrigger(const QString& name)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QString();
}

} // namespace

TEST(EngineRemoteTrigger, RegistersWithTheRelayAndRunsTheNamedMacro)
{
    QV_REQUIRE_PRIVATE_BUS();
    QWebSocketServer relay(QStringLiteral("relay"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost, 0));
    QWebSocket* socket = nullptr;
    QString path;
    QStringList received;
    QObject::connect(&relay, &QWebSocketServer::newConnection, &relay,
                     [&]
                     {
                         socket = relay.nextPendingConnection();
                         path = socket->requestUrl().path();
                         QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                          [&](const QString& text) { received.append(text); });
                     });

    TestSupport::WriteEnginePreferences(
        {{QStringLiteral("RemoteTriggerRelayURL"), QStringLiteral("ws://127.0.0.1:%1").arg(relay.serverPort())}});
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = RemoteMacroFile()}, QStringLiteral("RemoteTrigger")));
    QProcess engine;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});

    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return received.size() >= 2; }, 30)) << received.join('|').toStdString();
    EXPECT_EQ(path, QStringLiteral("/r/"));
    EXPECT_TRUE(received[0].startsWith(QStringLiteral("IAM:1:"))) << received[0].toStdString();
    EXPECT_TRUE(received[0].endsWith(QStringLiteral(":OK")));
    EXPECT_EQ(received[1], QStringLiteral("REG:") + kFullName);

    socket->sendTextMessage(QStringLiteral("TRIG:x:") + kFullName + QStringLiteral("?hello%20world"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return VariableInEngineRemoteTrigger(QStringLiteral("Remote Value")) == u"got hello world"; },
                                              20));
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

// The engine program on a private X server with openbox, started on a macro file as a user starts
// it, asked for its desktop tokens over the bus as a script asks: screens are placed from the
// primary monitor's corner, and the front window and application follow the windows other
// clients make and activate, whatever those windows tell of their process.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include "Engine/QVEngineBusService.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using TestSupport::EngineOnX11;
using TestSupport::RunMainLoopUntil;

namespace
{

QVariant EmptyMacroFile()
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-00000000D001")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"), QVariantList()},
    };
}

// The engine's expansion of `text`, asked over the bus as a script asks; the failure text when
// it answers none.
QString ProcessTokens(const QString& text)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                      QStringLiteral("ProcessTokens"));
    call << QVariantMap{{kBusDirectKey, text}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 25))
        return QStringLiteral("(no answer)");
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        return QStringLiteral("(failed: %1)").arg(reply.errorMessage());
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// Waits until the engine expands `text` to `expected`; the last expansion when it never does.
testing::AssertionResult ExpandsTo(const QString& text, const QString& expected)
{
    QString last;
    if (RunMainLoopUntil([&] { return (last = ProcessTokens(text)) == expected; }, 15))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << text.toStdString() << " expands to \"" << last.toStdString()
                                       << "\", not \"" << expected.toStdString() << "\"";
}

} // namespace

TEST(X11EngineDesktop, ScreensAndThePointerArePlacedFromThePrimaryMonitor)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    // The primary monitor sits right of the one at the root's corner.
    ASSERT_TRUE(client.SetMonitors({QRect(1280, 0, 640, 480), QRect(0, 0, 1280, 1024)}));
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Screen%Main%"), QStringLiteral("0,0,640,480")));
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Screen%1%"), QStringLiteral("-1280,0,1280,1024")));
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Screen%2%"), QStringLiteral("0,0,640,480")));
    xcb_warp_pointer(client.Raw(), XCB_NONE, client.Root(), 0, 0, 0, 0, 1290, 10);
    client.Sync();
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%CurrentMouse%"), QStringLiteral("10,10")));
    xcb_warp_pointer(client.Raw(), XCB_NONE, client.Root(), 0, 0, 0, 0, 1000, 500);
    client.Sync();
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%CurrentMouse%"), QStringLiteral("-280,500")));
    EXPECT_TRUE(engine.Quit());
}

// A shell-script action whose output is a PNG picture, with its results going to the clipboard,
// in the engine on the private X server: another X client pastes it as PNG (and as TIFF).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QtGui/QImage>

#include "Engine/QVEngineBusService.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString UIDInX11EngineScriptClipboard(int n)
{
    return QStringLiteral("2B7F1C00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A 3 by 2 picture: a red column, then green above blue.
const char* const kPNG = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEUlEQVR4nGP4z8DA8B+GIDQAO9gF+3nrksQAAAAASUVORK5CYII=";

QString GetVariable(const QString& name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("GetVariable"));
    call << QVariantMap{{kBusDirectKey, name}};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QImage Paste(const QString& display, const char* type)
{
    QProcess xclip;
    xclip.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), QString::fromLatin1(type),
                                          QStringLiteral("-o")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10));
    return QImage::fromData(xclip.readAllStandardOutput()).convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(X11EngineScriptClipboard, APNGAScriptPrintsIsOfferedToOtherClients)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    const QVariantList actions = {
        QVariantMap{{"MacroActionType", "ExecuteShellScript"}, {"UseText", true},
                    {"Text", QStringLiteral("printf '%1' | base64 -d").arg(QString::fromLatin1(kPNG))},
                    {"DisplayKind", "Clipboard"}, {"HonourFailureSettings", true}, {"TrimResultsNew", true}},
        QVariantMap{{"MacroActionType", "SetVariableToText"}, {"Variable", "Script Done"}, {"Text", "yes"}},
    };
    const QVariantMap macro = {{"Name", "PNG Script"}, {"UID", UIDInX11EngineScriptClipboard(20)}, {"Triggers", QVariantList{}}, {"Actions", actions}};
    const QVariantMap root{
        {"MacroDefaultsVersion", qint64(1)},
        {"MacroPreferencesVersion", qint64(1)},
        {"PreferenceSaveUUID", UIDInX11EngineScriptClipboard(100)},
        {"PreferenceSavedDate", "2026_12_18"},
        {"MacroGroups", QVariantList{QVariantMap{{"Name", "Scripts"}, {"UID", UIDInX11EngineScriptClipboard(1)}, {"Macros", QVariantList{macro}}}}},
    };
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{"UID", UIDInX11EngineScriptClipboard(20)}});
    ASSERT_TRUE(RunMainLoopUntil([] { return GetVariable(QStringLiteral("Script Done")) == u"yes"; }, 30));

    for (const char* type : {"image/png", "image/tiff"})
    {
        SCOPED_TRACE(type);
        const QImage pasted = Paste(display, type);
        ASSERT_FALSE(pasted.isNull());
        EXPECT_EQ(pasted.size(), QSize(3, 2));
        EXPECT_EQ(pasted.pixel(0, 1), qRgb(255, 0, 0));
        EXPECT_EQ(pasted.pixel(1, 0), qRgb(0, 255, 0));
        EXPECT_EQ(pasted.pixel(2, 1), qRgb(0, 0, 255));
    }
    EXPECT_TRUE(engine.Quit());
}

// Plug-in actions from a macro file written by an independent tool (the fixture's generator uses
// Python's plistlib) run in the engine on plug-in folders written the same way; meanwhile this
// process, a second client of the engine, uses the intents and a dictionary's keys over the bus.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include "Actions/Scripts/APlugIn.h"
#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
void InstallPlugIns()
{
    const QString source = TestSupport::Fixture(QStringLiteral("Actions/PlugIns"));
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        const QString path = files.next();
        const QString relative = QDir(source).relativeFilePath(path);
        if (!relative.contains(QLatin1Char('/')))
            continue;
        const QString copy = QDir(APlugIn::PlugInsFolder()).filePath(relative);
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(path, copy));
        // The script is installed as a download leaves it: not executable.
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0644), 0);
    }
}

QString BusText(const QString& method, const QVariantMap& arguments)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(method, arguments);
    return answer ? answer->toString() : QStringLiteral("(failed: %1)").arg(answer.error());
}

QString VariableInEnginePlugIn(const QString& name)
{
    return BusText(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
}

// HandleIntent takes the intent's class name before its parameters.
QVariantMap Intent(const QString& intentClass, const QVariantMap& parameters)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                       QStringLiteral("HandleIntent"));
    call << intentClass << parameters;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    if (reply.arguments().isEmpty())
        return {};
    const QVariant answer = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return answer.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(answer.value<QDBusArgument>()) : QVariantMap();
}
} // namespace

TEST(EnginePlugIns, PlugInActionsRunWhileAnotherClientUsesIntentsAndDictionaryKeys)
{
    QV_REQUIRE_PRIVATE_BUS();
    InstallPlugIns();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/PlugInMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Plug%20In%20Main")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return QVEngineBusService::OtherEngineIsRunning() && VariableInEnginePlugIn(QStringLiteral("Plug Done")) == u"yes"; }, 30));

    // Each kind of parameter, as its description says; the hidden one takes the description's
    // default over what was stored; one with a bad default and one of no kind reach it empty
    // and unset.
    EXPECT_EQ(VariableInEnginePlugIn(QStringLiteral("Plug Result")), QStringLiteral("hay stack|as typed|5|fast|hidden v2||unset"));
    const QStringList log = TestSupport::LogLines();
    const auto logged = [&](const QString& text)
    { return std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.endsWith(text); }); };
    EXPECT_TRUE(logged(QStringLiteral("Action 911 failed: AppleScript is not available on this system")));
    EXPECT_TRUE(logged(QStringLiteral("Execute Missing Folder Exception")));
    EXPECT_TRUE(logged(QStringLiteral("Action 912 failed: Task failed with status 1")));
    EXPECT_TRUE(logged(QStringLiteral("Invalid Plug In Action with Name Missing Folder")));
    EXPECT_TRUE(logged(QStringLiteral("Execute Slash Script Exception")));
    EXPECT_TRUE(logged(QStringLiteral("Action 913 failed: Task failed with status 1")));

    // A second client: intents over the bus.
    const QVariantMap counted = Intent(QStringLiteral("QVRSearchIntent"),
                                       {{QStringLiteral("source"), QStringLiteral("%Variable%Needle%")},
                                        {QStringLiteral("search"), QStringLiteral("a")},
                                        {QStringLiteral("processtokens"), true}});
    EXPECT_EQ(counted.value(QStringLiteral("code")), QVariant(qint64(4)));
    EXPECT_EQ(counted.value(QStringLiteral("result")), QVariant(qint64(2))) << "hay stack";
    const QVariantMap ran = Intent(QStringLiteral("QVRExecuteMacroIntent"),
                                   {{QStringLiteral("macro"), QStringLiteral("Answer Back")},
                                    {QStringLiteral("parameter"), QStringLiteral("the bus")}});
    EXPECT_EQ(ran.value(QStringLiteral("code")), QVariant(qint64(4)));
    EXPECT_EQ(ran.value(QStringLiteral("result")), QVariant(QStringLiteral("answer to the bus")));
    EXPECT_EQ(Intent(QStringLiteral("QVRCalculateIntent"), {{QStringLiteral("calculation"), QStringLiteral("1+")}})
                  .value(QStringLiteral("code")),
              QVariant(qint64(5)));
    // Without the intent's name, or with one no handler serves: a clear error, and the engine
    // goes on.
    const QVResult<QVariant> unnamed = QVEngineBusService::Call(QStringLiteral("HandleIntent"), {});
    EXPECT_FALSE(unnamed);
    EXPECT_TRUE(unnamed.error().contains(QStringLiteral("HandleIntent takes sa{sv}, not a{sv}"))) << unnamed.error().toStdString();
    QDBusMessage unknown = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                          QStringLiteral("HandleIntent"));
    unknown << QStringLiteral("QVRNoSuchIntent") << QVariantMap();
    const QDBusMessage refused = QDBusConnection::sessionBus().call(unknown, QDBus::Block, 30000);
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("-1708: no handler for the intent “QVRNoSuchIntent”"));

    // And a dictionary's keys.
    const QString pantry = QStringLiteral("Pantry");
    ASSERT_TRUE(QVEngineBusService::Call(QStringLiteral("MakeDictionaryKey"),
                                         {{kBusDirectKey, pantry}, {QStringLiteral("name"), QStringLiteral("flour")},
                                          {QStringLiteral("value"), QStringLiteral("2 kg")}}));
    ASSERT_TRUE(QVEngineBusService::Call(QStringLiteral("SetDictionaryValue"),
                                         {{kBusDirectKey, pantry}, {QStringLiteral("key"), QStringLiteral("salt")},
                                          {QStringLiteral("to"), QStringLiteral("1 kg")}}));
    EXPECT_EQ(BusText(QStringLiteral("GetDictionaryValue"), {{kBusDirectKey, pantry}, {QStringLiteral("key"), QStringLiteral("flour")}}),
              QStringLiteral("2 kg"));
    const QVResult<QVariant> keys = QVEngineBusService::Call(QStringLiteral("ListDictionaryKeys"), {{kBusDirectKey, pantry}});
    ASSERT_TRUE(keys);
    EXPECT_EQ(PlistArray(*keys).value_or(QVariantList()).size(), 2);
    const QVResult<QVariant> tooFar = QVEngineBusService::Call(
        QStringLiteral("DeleteDictionaryKeyAtIndex"), {{kBusDirectKey, qint64(2)}, {QStringLiteral("dictionary"), pantry}});
    EXPECT_EQ(tooFar ? QString() : tooFar.error(), QStringLiteral("-2700: Dictionary Keys index too large, which should never happen"));
    ASSERT_TRUE(QVEngineBusService::Call(QStringLiteral("DeleteDictionaryKeyAtIndex"),
                                         {{kBusDirectKey, qint64(0)}, {QStringLiteral("dictionary"), pantry}}));
    EXPECT_EQ(BusText(QStringLiteral("GetDictionaryValue"), {{kBusDirectKey, pantry}, {QStringLiteral("key"), QStringLiteral("flour")}}),
              QString());

    // An edited description is read again after a reload request, not before.
    const auto runMain = [] {
        return QVEngineBusService::Call(QStringLiteral("DoScript"), {{kBusDirectKey, QStringLiteral("Plug In Main")}});
    };
    const auto linesEndingWith = [](const QString& text) {
        const QStringList lines = TestSupport::LogLines();
        return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.endsWith(text); });
    };
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Renamed Slash")},
                                           {QStringLiteral("Script"), QStringLiteral("a/b.sh")}},
                               QDir(APlugIn::PlugInsFolder()).filePath(QStringLiteral("Slash Script/Quavrel Action.plist")),
                               PlistFormat::XML));
    ASSERT_TRUE(runMain());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return linesEndingWith(QStringLiteral("Execute Slash Script Exception")) == 2; }, 10));
    ASSERT_TRUE(QVEngineBusService::Call(QStringLiteral("Reload"), {}));
    ASSERT_TRUE(runMain());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return linesEndingWith(QStringLiteral("Execute Renamed Slash Exception")) == 1; }, 10));

    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

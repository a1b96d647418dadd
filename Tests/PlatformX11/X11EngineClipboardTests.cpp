// The engine on the private X server while another client owns the CLIPBOARD and misbehaves: it
// goes on answering over the bus while it reads the clipboard, and each read ends, failing or
// with the one real offer, within the read's deadline.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "Defines/QVPreferences.h"
#include "Engine/EnginePreferences.h"
#include "Engine/QVEngineBusService.h"
#include "HostileClipboardOwner.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/X11/X11ClipboardReader.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

// The engine's answer to `method` with `direct`, or nothing when it did not answer.
std::optional<QVariant> CallEngine(const QString& method, const QVariantMap& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
    call << arguments;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 20))
        return std::nullopt;
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

qsizetype LogCountInX11EngineClipboard(const QString& line)
{
    const QStringList lines = TestSupport::LogLines();
    return std::count(lines.begin(), lines.end(), line);
}

} // namespace

TEST(X11EngineClipboard, AHostileOwnerNeverStallsTheEngine)
{
    QV_PRIVATE_X_SERVER(display, false);
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::WriteEnginePreferences({{QStringLiteral("Debug"), QStringLiteral("Pasteboard")}});
    QProcess engine;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    engine.setProcessEnvironment(environment);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=x11")});
    ASSERT_TRUE(TestSupport::WaitUntilEngineServes(engine));
    ASSERT_TRUE(CallEngine(QStringLiteral("SetVariable"), {{kBusDirectKey, QStringLiteral("Fruit")},
                                                           {QStringLiteral("to"), QStringLiteral("apple")}}));

    using Kind = HostileClipboardOwner::Kind;
    const double deadline = Platform::X11ClipboardReader::kDeadlineMilliseconds / 1000.0;
    const QString failed = QStringLiteral("Reading the clipboard failed: ");
    struct Case
    {
        const char* name;
        Kind kind;
        QStringList failures; // either will do; none: the read succeeds
    };
    const Case cases[] = {
        {"never answers",
         Kind::Silent,
         {failed + QStringLiteral("The clipboard's owner did not answer within 3 seconds")}},
        {"sends without end",
         Kind::EndlessIncr,
         {failed + QStringLiteral("The clipboard's text/plain;charset=utf-8 is larger than %1 bytes")
                       .arg(Platform::X11ClipboardReader::kMaxBytes),
          failed +
              QStringLiteral(
                  "The clipboard's owner did not finish sending text/plain;charset=utf-8 within 3 seconds")}},
        {"offers 200,000 made-up targets", Kind::BogusTargets, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qsizetype before = 0;
        for (const QString& failure : c.failures)
            before += LogCountInX11EngineClipboard(failure);
        HostileClipboardOwner owner(display, c.kind);
        ASSERT_TRUE(owner.Owns());
        // The engine's read has reached the owner: it is under way from here on.
        ASSERT_TRUE(RunMainLoopUntil([&] { return owner.Requests() > 0; }, 10));
        const auto variable =
            CallEngine(QStringLiteral("GetVariable"), {{kBusDirectKey, QStringLiteral("Fruit")}});
        ASSERT_TRUE(variable);
        EXPECT_EQ(*variable, QVariant(QStringLiteral("apple")));
        ASSERT_TRUE(CallEngine(QStringLiteral("ProcessTokens"),
                               {{kBusDirectKey, QStringLiteral("%SystemClipboard%")}}));
        if (c.kind == Kind::Silent)
        {
            // Both answers came while the owner kept the read waiting.
            EXPECT_EQ(LogCountInX11EngineClipboard(c.failures.first()), before);
        }
        if (c.failures.isEmpty())
        {
            // The real offer, behind all the made-up ones, is read and becomes the clipboard.
            ASSERT_TRUE(RunMainLoopUntil(
                [&]
                {
                    const auto clipboard = CallEngine(QStringLiteral("ProcessTokens"),
                                                      {{kBusDirectKey, QStringLiteral("%SystemClipboard%")}});
                    return clipboard &&
                           *clipboard == QVariant(QString::fromLatin1(HostileClipboardOwner::kRealText));
                },
                deadline + 5));
            continue;
        }
        ASSERT_TRUE(RunMainLoopUntil(
            [&]
            {
                qsizetype now = 0;
                for (const QString& failure : c.failures)
                    now += LogCountInX11EngineClipboard(failure);
                return now > before;
            },
            deadline + 5));
    }
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

// The engine keeps no clipboard timer: another client's copy reaches its history through the
// server's selection events alone, announced without anyone asking, and is then the clipboard
// its tokens read.
TEST(X11EngineClipboard, AnotherClientsCopyReachesTheHistory)
{
    QV_PRIVATE_X_SERVER(display, false);
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    int changes = 0;
    XNotificationCenter::AddCocoaObserver(
        &changes, [&changes](const XNotification&) { ++changes; }, QStringLiteral("QV_SystemClipboardChanged"));
    TestSupport::EngineOnX11 engine;
    const QVariantMap noMacros = {{QStringLiteral("MacroDefaultsVersion"), qint64(1)},
                                  {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
                                  {QStringLiteral("MacroGroups"), QVariantList()}};
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = noMacros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    const QString copied = QStringLiteral("Copied by xclip — ✓");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(copied.toUtf8());
    file.flush();
    QProcess owner;
    owner.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-quiet"),
                                          QStringLiteral("-i"), file.fileName()});
    ASSERT_TRUE(RunMainLoopUntil([&] { return changes >= 1; }, 10));
    const auto current =
        CallEngine(QStringLiteral("ProcessTokens"), {{kBusDirectKey, QStringLiteral("%PastClipboard%0%")}});
    ASSERT_TRUE(current);
    EXPECT_EQ(*current, QVariant(copied));
    XNotificationCenter::RemoveEveryCocoaObserver(&changes);
    owner.kill();
    owner.waitForFinished();
    EXPECT_TRUE(engine.Quit());
}

// Another client's copies are numbered newest first, and copying an older text again moves its
// entry to the front instead of adding a second one.
TEST(X11EngineClipboard, PastClipboardsAreNumberedNewestFirstAndKeptOnce)
{
    QV_PRIVATE_X_SERVER(display, false);
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    int changes = 0;
    XNotificationCenter::AddCocoaObserver(
        &changes, [&changes](const XNotification&) { ++changes; }, QStringLiteral("QV_SystemClipboardChanged"));
    TestSupport::EngineOnX11 engine;
    // Its one macro copies %PastClipboard%2% into "Past Two".
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.fixture = QStringLiteral("Engine/PastClipboardMacros.plist")}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    std::vector<std::unique_ptr<QProcess>> owners;
    const auto copy = [&](const QString& text)
    {
        const int before = changes;
        auto owner = std::make_unique<QProcess>();
        owner->start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                               QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        owner->write(text.toUtf8());
        owner->closeWriteChannel();
        owners.push_back(std::move(owner));
        return RunMainLoopUntil([&] { return changes > before; }, 10);
    };
    const auto past = [](int index)
    {
        return CallEngine(QStringLiteral("ProcessTokens"),
                          {{kBusDirectKey, QStringLiteral("%PastClipboard%%1%").arg(index)}})
            .value_or(QVariant())
            .toString();
    };
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(copy(QStringLiteral("copy %1").arg(i)));
    EXPECT_EQ(past(2), QStringLiteral("copy 3"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), QStringLiteral("6C2E4B80-0000-4000-8000-0000000000F0")}});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto value = CallEngine(QStringLiteral("GetVariable"), {{kBusDirectKey, QStringLiteral("Past Two")}});
            return value && *value == QVariant(QStringLiteral("copy 3"));
        },
        10));
    ASSERT_TRUE(copy(QStringLiteral("copy 2")));
    const QStringList expected = {"copy 2", "copy 5", "copy 4", "copy 3", "copy 1"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(past(i), expected[i]) << i;

    XNotificationCenter::RemoveEveryCocoaObserver(&changes);
    for (auto& owner : owners)
    {
        owner->kill();
        owner->waitForFinished();
    }
    EXPECT_TRUE(engine.Quit());
}

// With saving on, the history outlives the engine: a restarted engine numbers the clipboards of
// the last run as before.
TEST(X11EngineClipboard, ASavedHistoryComesBackAfterARestart)
{
    QV_PRIVATE_X_SERVER(display, false);
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    int changes = 0;
    XNotificationCenter::AddCocoaObserver(
        &changes, [&changes](const XNotification&) { ++changes; }, QStringLiteral("QV_SystemClipboardChanged"));
    const QVariantMap noMacros = {{QStringLiteral("MacroDefaultsVersion"), qint64(1)},
                                  {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
                                  {QStringLiteral("MacroGroups"), QVariantList()}};
    const auto past = [](int index)
    {
        return CallEngine(QStringLiteral("ProcessTokens"),
                          {{kBusDirectKey, QStringLiteral("%PastClipboard%%1%").arg(index)}})
            .value_or(QVariant())
            .toString();
    };
    std::vector<std::unique_ptr<QProcess>> owners;
    {
        TestSupport::EngineOnX11 engine;
        ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = noMacros}));
        ASSERT_TRUE(engine.WaitUntilLaunched());
        for (const char* text : {"kept a", "kept b", "kept c"})
        {
            const int before = changes;
            auto owner = std::make_unique<QProcess>();
            owner->start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                                   QStringLiteral("clipboard"), QStringLiteral("-quiet")});
            owner->write(text);
            owner->closeWriteChannel();
            owners.push_back(std::move(owner));
            ASSERT_TRUE(RunMainLoopUntil([&] { return changes > before; }, 10));
        }
        EXPECT_TRUE(engine.Quit());
    }
    for (auto& owner : owners)
    {
        owner->kill();
        owner->waitForFinished();
    }
    XNotificationCenter::RemoveEveryCocoaObserver(&changes);

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = noMacros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EXPECT_EQ((QStringList{past(0), past(1), past(2)}), (QStringList{"kept c", "kept b", "kept a"}));
    QVPreferences::Remove(QVPreferences::kSaveClipboardHistoryID);
    EXPECT_TRUE(engine.Quit());
}

// The engine's AppleScript evaluations against the real filter program (its simulated engine,
// chosen through the environment the engine hands its children): every result kind read back
// through the client, errors reaching a waiting action, and a run past the caller's limit ended
// with its process.
#include <atomic>
#include <thread>

#include <QDir>
#include <QFileInfo>

#include <sys/types.h>
#include <unistd.h>

#include "Actions/Scripts/QVAppleScript.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Platform/EngineEnvironment.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "QVBuiltPaths.h"

namespace ScrivletCallerTests
{
using QVAppleScript::Kind;

class ScrivletCallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVAppleScript::SetFilterPathForTesting(QString::fromUtf8(QV_SCRIVLET_PROGRAM));
        Platform::EngineEnvironment::SetValue(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"), QStringLiteral("simulated"));
        QVPreferences::Set(QVPreferences::kTokenTimeoutID, 10.0f);
        QVPreferences::SetBoolean(QVPreferences::kForceSynchronousTokensID, false);
        QVAppleScript::ResetSettingsForTesting();
    }
    void TearDown() override
    {
        Platform::EngineEnvironment::Unset(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"));
        QVAppleScript::SetFilterPathForTesting(std::nullopt);
        QVAppleScript::ResetSettingsForTesting();
    }

    static std::pair<QVariant, std::optional<QString>> Token(Kind kind, const QString& source)
    {
        ThreadDataHolder holder;
        QVAppleScript::async(kind, source, holder.Start());
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return holder.IsFinished().isValid(); }, 20));
        return {holder.IsFinished(), holder.GetError()};
    }
};

QDateTime Utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A filter process this process started and that is still running (not yet reaped); 0 if none.
pid_t RunningFilter()
{
    const QString program = QFileInfo(QString::fromUtf8(QV_SCRIVLET_PROGRAM)).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the fields after the last ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z" || fields[1].toLongLong() != ::getpid())
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
            return pid;
    }
    return 0;
}

TEST_F(ScrivletCallerTest, EveryKindThroughTheClient)
{
    // A stopped clock: the blocking waits end with the answers alone (the limit is tested below).
    TestSupport::ScopedTestClock clock;
    const struct
    {
        Kind kind;
        const char* source;
        QVariant expected; // invalid: none
    } cases[] = {
        {Kind::String, "text hello", QStringLiteral("hello")},
        {Kind::String, "number 7", QStringLiteral("7")},
        {Kind::String, "fail boom", QStringLiteral("QVERROR:Internal AppleScript Execute Error boom")},
        {Kind::String, "list a,,c", {}},
        {Kind::ArrayOfStrings, "list a,,c", QVariantList{"a", "", "c"}},
        {Kind::ArrayOfStrings, "text a", QVariantList{}},
        {Kind::Integer, "text 12", qint64(12)},
        {Kind::Integer, "number 1099511627776", qint64(0)},
        // An AppleScript long date-time counts seconds from 1904.
        {Kind::Date, "date 3061152010", Utc(2001, 1, 1, 0, 0, 10)},
        {Kind::Date, "number 5", {}},
        {Kind::Nothing, "text a", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVAppleScript::KindWord(c.kind).toStdString() + " " + c.source);
        EXPECT_EQ(QVAppleScript::Evaluate(c.kind, QString::fromUtf8(c.source), 10), c.expected);
    }
    EXPECT_EQ(QVAppleScript::attributedStringByCompilingAppleScriptSource(QStringLiteral(" text a ")), QStringLiteral("text a"));
    EXPECT_EQ(QVAppleScript::attributedStringByCompilingJavaScriptSource(QStringLiteral("echo")), QStringLiteral("echo"));
    EXPECT_FALSE(QVAppleScript::archiveObjectByCompilingAppleScriptSource(QStringLiteral("compile-fail no")));
}

TEST_F(ScrivletCallerTest, AFailedRunIsTheWaitingActionsError)
{
    EXPECT_EQ(Token(Kind::String, QStringLiteral("fail boom")),
              std::make_pair(QVariant(QStringLiteral("QVERROR:Internal AppleScript Execute Error boom")),
                             std::optional<QString>(QStringLiteral("Internal AppleScript Execute Error boom"))));
    EXPECT_EQ(Token(Kind::String, QStringLiteral("text fine")),
              std::make_pair(QVariant(QStringLiteral("fine")), std::optional<QString>()));
    // Without the simulated engine: the filter's own answer on this system.
    Platform::EngineEnvironment::Unset(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"));
    EXPECT_EQ(Token(Kind::String, QStringLiteral("return 1")).second,
              std::optional<QString>(QStringLiteral("Internal AppleScript Execute Error AppleScript is not available on this system")));
}

// A run has no limit of the filter's own: the caller's limit ends the filter's process.
TEST_F(ScrivletCallerTest, ARunPastTheCallersLimitIsKilled)
{
    ScopedLogPreferences logging({});
    TestSupport::ScopedTestClock clock;
    std::atomic<bool> returned{false};
    std::optional<QString> answer = QStringLiteral("unset");
    std::thread caller(
        [&]
        {
            answer = QVAppleScript::stringByExecutingWithSource(QStringLiteral("sleep 60\ntext too late"));
            returned = true;
        });
    pid_t filter = 0;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return (filter = RunningFilter()) > 0; }, 30));
    EXPECT_FALSE(returned);
    clock.Advance(10);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return returned.load(); }, 30));
    caller.join();
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(QStringLiteral("Internal AppleScript timed out")));
    ASSERT_GT(filter, 0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ::kill(filter, 0) != 0; }, 10));
}

} // namespace ScrivletCallerTests

// The engine's side of the compile filter, against a scripted filter of the tests' own (a Python
// program answering with plistlib): each result kind and what stands in for nothing, the
// "QVERROR:" texts, the standard-error filter, the time limit (a slow filter is killed and its
// late answer dropped), running on the calling thread when asked, the answer of a system without
// the filter, and sources built from quoted parameters.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>

#include "Actions/Scripts/QVAppleScript.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"

namespace
{
using QVAppleScript::Kind;

class AppleScriptFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVAppleScript::SetFilterPathForTesting(TestSupport::Fixture(QStringLiteral("Actions/test-scrivlet.py")));
        QVPreferences::Set(QVPreferences::kTokenTimeoutID, 10.0f);
        QVPreferences::SetBoolean(QVPreferences::kForceSynchronousTokensID, false);
        QVAppleScript::ResetSettingsForTesting();
    }
    void TearDown() override
    {
        QVAppleScript::SetFilterPathForTesting(std::nullopt);
        QVAppleScript::ResetSettingsForTesting();
    }

    // The callback form's answer.
    static std::pair<QVariant, std::optional<QString>> Async(Kind kind, const QString& source)
    {
        std::optional<std::pair<QVariant, std::optional<QString>>> answer;
        QVAppleScript::async(kind, source, [&](const QVariant& result, const std::optional<QString>& error) {
            answer.emplace(result, error);
        });
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return answer.has_value(); }, 20));
        return answer.value_or(std::pair<QVariant, std::optional<QString>>());
    }

    // The token form's answer.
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
} // namespace

TEST_F(AppleScriptFilterTest, EachKindBlockingAndWithACallback)
{
    const QDateTime longAgo = Utc(2001, 1, 1, 0, 0, 10);
    const struct
    {
        Kind kind;
        const char* source;
        QVariant blocking; // invalid: none
        QVariant callback;
    } cases[] = {
        {Kind::String, "string hello", QStringLiteral("hello"), QStringLiteral("hello")},
        {Kind::String, "error boom", QStringLiteral("QVERROR:boom"), QStringLiteral("QVERROR:boom")},
        {Kind::String, "junk", {}, QString()},
        {Kind::String, "number 3", {}, QString()},
        {Kind::ArrayOfStrings, "array a,b", QVariantList{"a", "b"}, QVariantList{"a", "b"}},
        {Kind::ArrayOfStrings, "string a", {}, QVariantList()},
        {Kind::Integer, "number 42", qint64(42), qint64(42)},
        {Kind::Integer, "real 7.9", qint64(7), qint64(7)},
        {Kind::Integer, "error boom", {}, qint64(0)},
        // An AppleScript long date-time counts seconds from 1904.
        {Kind::Date, "number 3061152010", longAgo, longAgo},
        {Kind::Date, "number -1", Utc(1903, 12, 31, 23, 59, 59), Utc(1903, 12, 31, 23, 59, 59)},
        {Kind::Nothing, "string anything", true, true},
        {Kind::Nothing, "junk", {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(QVAppleScript::KindWord(c.kind).toStdString()) + " " + c.source);
        EXPECT_EQ(QVAppleScript::Evaluate(c.kind, QString::fromUtf8(c.source), 10), c.blocking);
        const auto [result, error] = Async(c.kind, QString::fromUtf8(c.source));
        EXPECT_EQ(result, c.callback);
        EXPECT_FALSE(error);
    }
    // A date that is no date: none blocking, now in the callback form.
    EXPECT_FALSE(QVAppleScript::dateByExecutingWithSource(QStringLiteral("string x")));
    const QVariant now = Async(Kind::Date, QStringLiteral("string x")).first;
    ASSERT_EQ(now.typeId(), QMetaType::QDateTime);
    EXPECT_LT(std::abs(now.toDateTime().secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(QVAppleScript::integerByExecutingWithSource(QStringLiteral("string x")), 0);
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("string hi")), QStringLiteral("hi"));
    // The wait ends with the answer, whatever the clock does meanwhile.
    TestSupport::ScopedTestClock clock;
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("string stopped clock")),
              QStringLiteral("stopped clock"));
}

TEST_F(AppleScriptFilterTest, ErrorsReachTokensOnlyForStringsAndStandardErrorIsFiltered)
{
    EXPECT_EQ(Token(Kind::String, QStringLiteral("error boom")),
              std::make_pair(QVariant(QStringLiteral("QVERROR:boom")), std::optional<QString>(QStringLiteral("boom"))));
    EXPECT_EQ(Token(Kind::Integer, QStringLiteral("error boom")), std::make_pair(QVariant(qint64(0)), std::optional<QString>()));
    EXPECT_EQ(Token(Kind::String, QStringLiteral("string fine")),
              std::make_pair(QVariant(QStringLiteral("fine")), std::optional<QString>()));
    // Only the filter's own unresponsiveness lines: no error. Anything else is the error.
    EXPECT_EQ(Async(Kind::String, QStringLiteral("noisy quiet")).second, std::nullopt);
    EXPECT_EQ(Async(Kind::String, QStringLiteral("complain loud")).second,
              std::optional<QString>(QStringLiteral("something went wrong\n")));

    const ThreadFinishedActionToken token = QVAppleScript::mainAsyncExecuteWithSource(QStringLiteral("string x"));
    EXPECT_FALSE(token.IsFinished());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return token.IsFinished(); }, 20));
}

TEST_F(AppleScriptFilterTest, ASlowFilterEndsAtTheTimeLimitAndIsKilled)
{
    ScopedLogPreferences logging({});
    // Long enough for the filter to have started on a busy machine.
    QVPreferences::Set(QVPreferences::kTokenTimeoutID, 1.5f);
    QVAppleScript::ResetSettingsForTesting();
    const QString pidFile = QDir::home().filePath(QStringLiteral("slow-filter.pid"));
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("slow 30 too late")), std::nullopt);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(QStringLiteral("Internal AppleScript timed out")));
    // The filter had started; it is gone without answering.
    ASSERT_TRUE(QFile::exists(pidFile));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ::kill(pid, 0) != 0; }, 10));

    // What the filter started goes with it.
    const QString childFile = QDir::home().filePath(QStringLiteral("slow-child.pid"));
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("slowchild 30")), std::nullopt);
    ASSERT_TRUE(QFile::exists(childFile));
    QFile child(childFile);
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const pid_t childPid = pid_t(child.readAll().trimmed().toLongLong());
    ASSERT_GT(childPid, 0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ::kill(childPid, 0) != 0; }, 10));

    // Run on the calling thread there is no limit.
    QFile::remove(pidFile);
    QVPreferences::SetBoolean(QVPreferences::kForceSynchronousTokensID, true);
    QVAppleScript::ResetSettingsForTesting();
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("slow 0.6 in time")), QStringLiteral("in time"));
}

TEST_F(AppleScriptFilterTest, WithoutTheFilterEveryEvaluationSaysAppleScriptIsNotAvailable)
{
    QVAppleScript::SetFilterPathForTesting(QDir::home().filePath(QStringLiteral("no-such-scrivlet")));
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("return 1")),
              QStringLiteral("QVERROR:AppleScript is not available on this system"));
    EXPECT_EQ(QVAppleScript::integerByExecutingWithSource(QStringLiteral("return 1")), 0);
    EXPECT_EQ(Token(Kind::String, QStringLiteral("return 1")).second,
              std::optional<QString>(QStringLiteral("AppleScript is not available on this system")));
    EXPECT_EQ(Async(Kind::ArrayOfStrings, QStringLiteral("return 1")).first, QVariant(QVariantList()));
    EXPECT_FALSE(QVAppleScript::archiveObjectByCompilingAppleScriptSource(QStringLiteral("return 1")));
}

TEST_F(AppleScriptFilterTest, SourcesCarryTheirParametersAsLiterals)
{
    const QString awkward = QStringLiteral("say \"hi\" \\ then\nbye");
    const QString source = QVAppleScript::sourceWithParam(QStringLiteral("echo %@"), awkward);
    EXPECT_EQ(source, QStringLiteral("echo \"say \\\"hi\\\" \\\\ then\\nbye\""));
    // The filter receives exactly that text.
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(source), source);
    EXPECT_EQ(QVAppleScript::sourceWithParam1(QStringLiteral("%@ %@ %@ %@"), QStringLiteral("%@"), QStringLiteral("b"),
                                             QStringLiteral("c")),
              QStringLiteral("\"%@\" \"b\" \"c\" %@"));
    EXPECT_EQ(QVAppleScript::sourceWithParam1(QStringLiteral("tell %@"), std::nullopt, QStringLiteral("b")),
              QStringLiteral("tell %@"));
    EXPECT_EQ(QVAppleScript::sourceWithNumericParam(QStringLiteral("delay %u"), 4000000000u),
              QStringLiteral("delay 4000000000"));
    EXPECT_EQ(QVAppleScript::attributedStringByCompilingAppleScriptSource(QStringLiteral("string compiled")),
              QStringLiteral("compiled"));
}

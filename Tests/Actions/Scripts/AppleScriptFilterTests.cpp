// The engine's side of the compile filter, against a scripted filter of the tests' own (a Python
// program answering with plistlib): each result kind and what stands in for nothing, the
// "QVERROR:" texts, the standard-error filter, the time limit (a slow filter is killed and its
// late answer dropped), running on the calling thread when asked, the answer of a system without
// the filter, and sources built from quoted parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <csignal>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>

#include "Actions/Scripts/QVAppleScript.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"

namespace AppleScriptFilterTests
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

// The pid a filter wrote to `path`; 0 until it has written it whole.
pid_t PidIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    return text.endsWith('\n') ? pid_t(text.trimmed().toLongLong()) : 0;
}

struct PastTheLimit
{
    std::optional<QString> answer;
    pid_t pid = 0; // what the filter wrote to the pid file
};

// A blocking evaluation whose time limit is counted on the test clock from the moment the
// filter has written `pidFile`, however long a busy machine takes to start it: the limit then
// passes while the filter is known to be running.
PastTheLimit EvaluateWhileTheLimitPasses(const QString& source, const QString& pidFile, double limit)
{
    TestSupport::ScopedTestClock clock;
    PastTheLimit outcome;
    std::atomic<bool> returned{false};
    std::thread caller(
        [&]
        {
            outcome.answer = QVAppleScript::stringByExecutingWithSource(source);
            returned = true;
        });
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return (outcome.pid = PidIn(pidFile)) > 0; }, 30))
        << "the filter never wrote " << pidFile.toStdString();
    EXPECT_FALSE(returned) << "the evaluation ended before its time limit";
    clock.Advance(limit);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return returned.load(); }, 30));
    caller.join();
    return outcome;
}

TEST_F(AppleScriptFilterTest, EachKindBlockingAndWithACallback)
{
    // The answers are what counts here, not how soon a busy machine starts the filter: on a
    // stopped clock a blocking wait ends with the answer alone, whatever its limit (the limit
    // has a test of its own), and the callback forms run meanwhile.
    TestSupport::ScopedTestClock clock;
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
    // Shared with the callbacks, which may outlive a test that stopped early.
    const auto answers =
        std::make_shared<std::vector<std::optional<std::pair<QVariant, std::optional<QString>>>>>(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        QVAppleScript::async(cases[i].kind, QString::fromUtf8(cases[i].source),
                             [answers, i](const QVariant& result, const std::optional<QString>& error)
                             { (*answers)[i].emplace(result, error); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(QVAppleScript::KindWord(c.kind).toStdString()) + " " + c.source);
        EXPECT_EQ(QVAppleScript::Evaluate(c.kind, QString::fromUtf8(c.source), 10), c.blocking);
    }
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return std::all_of(answers->begin(), answers->end(), [](const auto& a) { return a.has_value(); }); },
        30));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(std::string(QVAppleScript::KindWord(cases[i].kind).toStdString()) + " " + cases[i].source);
        EXPECT_EQ((*answers)[i]->first, cases[i].callback);
        EXPECT_FALSE((*answers)[i]->second);
    }
    // A date that is no date: none blocking, the clock's now in the callback form.
    EXPECT_FALSE(QVAppleScript::dateByExecutingWithSource(QStringLiteral("string x")));
    const QDateTime clockNow = Utc(2030, 6, 1, 12, 0, 0);
    clock->SetAbsoluteTime(double(Utc(2001, 1, 1, 0, 0, 0).secsTo(clockNow)));
    const QVariant now = Async(Kind::Date, QStringLiteral("string x")).first;
    ASSERT_EQ(now.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(now.toDateTime(), clockNow);
    EXPECT_EQ(QVAppleScript::integerByExecutingWithSource(QStringLiteral("string x")), 0);
    EXPECT_EQ(QVAppleScript::stringByExecutingWithSource(QStringLiteral("string hi")), QStringLiteral("hi"));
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
    const float limit = 1.5f;
    QVPreferences::Set(QVPreferences::kTokenTimeoutID, limit);
    QVAppleScript::ResetSettingsForTesting();
    const QString pidFile = QDir::home().filePath(QStringLiteral("slow-filter.pid"));
    const QString childFile = QDir::home().filePath(QStringLiteral("slow-child.pid"));
    // A repeated run finds the files of the last one.
    QFile::remove(pidFile);
    QFile::remove(childFile);
    const PastTheLimit slow = EvaluateWhileTheLimitPasses(QStringLiteral("slow 30 too late"), pidFile, limit);
    EXPECT_EQ(slow.answer, std::nullopt);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(QStringLiteral("Internal AppleScript timed out")));
    // The filter is gone without answering.
    ASSERT_GT(slow.pid, 0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ::kill(slow.pid, 0) != 0; }, 10));

    // What the filter started goes with it.
    const PastTheLimit child = EvaluateWhileTheLimitPasses(QStringLiteral("slowchild 30"), childFile, limit);
    EXPECT_EQ(child.answer, std::nullopt);
    ASSERT_GT(child.pid, 0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ::kill(child.pid, 0) != 0; }, 10));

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

} // namespace AppleScriptFilterTests

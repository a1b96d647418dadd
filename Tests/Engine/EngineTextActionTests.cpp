// The text actions in the engine: a macro file written by an independent tool runs a macro per
// search-and-replace, regular-expression search, substring, filter and text-factory action, the
// older forms included, on variables and the system clipboard; the results are read back over
// the bus.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

namespace
{
QString Variable(const QString& name)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

// Exchange files of the text factory left anywhere under the test's temporary folder.
QStringList ExchangeFilesLeft()
{
    QStringList left;
    QDirIterator files(TestSupport::TestRoot(), {QStringLiteral("Quavrel-Clipboard-*")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        left << files.next();
    return left;
}
} // namespace

TEST(EngineTextActions, EachTypeRunsAndItsResultIsThere)
{
    QV_REQUIRE_PRIVATE_BUS();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/TextMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Text%20Main")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return QVEngineBusService::OtherEngineIsRunning() && Variable(QStringLiteral("Text Done")) == u"yes"; },
        30));
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Replaced", "Order 12-345 shipped to ANN at example.com"},
        {"Old Replace", "1 two 1"},
        {"Whole", "12-345"},
        {"First", "12"},
        {"Second", "345"},
        {"Mail Whole", "ann@"},
        {"User", "ann"},
        {"Sub Result", "Order"},
        {"Word Count", "7"},
        {"Old Filter", "MIXED"},
        {"Clip Whole", "12-"},
        {"Clip Number", "12"},
        {"Clip Result", "ORDER 12-345 SENT TO ANN@EXAMPLE.COM"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Variable(QString::fromLatin1(c.name)), QString::fromUtf8(c.expected));
    }
    // Every action ran without failing and the text factory left no exchange file behind. Its
    // script went to the compile filter beside the engine, which answers in the system log: the
    // client's own answer for a missing filter never shows.
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("AppleScript is not available on this system")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral(" failed")).isEmpty()) << lines.filter(" failed").join('\n').toStdString();
    EXPECT_TRUE(ExchangeFilesLeft().isEmpty()) << ExchangeFilesLeft().join(' ').toStdString();
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

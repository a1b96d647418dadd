#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <thread>

#include <QDir>
#include <QFile>

#include "LogTestSupport.h"
#include "Platform/Folders.h"
#include "TestSupport.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString k100Characters(100, QLatin1Char('x'));

bool AnyLineContains(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}
} // namespace

TEST(XErrorHandler, CategoryRules)
{
    struct Case
    {
        QVariant debug;
        QVariant zany;
        const char* category;
        bool expected;
    } cases[] = {
        {{}, {}, "always", true},
        {{}, {}, "display", true},
        {{}, {}, "debug", true},
        {{}, {}, "any", false},
        {{}, {}, "zany", false},
        {{}, {}, "HID", false},
        {{}, true, "zany", true},
        {{}, 1, "zany", false}, // only a real boolean switches Zany on
        {"all", {}, "HID", true},
        {"all", {}, "any", true},
        {"all", {}, "zany", true},
        {"all HID", {}, "HID", true},
        {"all HID", {}, "any", true},
        {"all HID", {}, "zany", false},
        {"all HID", {}, "Triggers", false},
        {"Triggers HID", {}, "HID", true},
        {"Triggers HID", {}, "HIDX", false},
        {"HID AccurateTime", {}, "HID", true},
        {"HID AccurateTime", {}, "HIDX", false},
        {QString(300, QLatin1Char('a')), {}, "any", false}, // too long for the buffer: empty
    };
    for (const auto& c : cases)
    {
        QVariantMap preferences;
        if (c.debug.isValid())
            preferences[QStringLiteral("Debug")] = c.debug;
        if (c.zany.isValid())
            preferences[QStringLiteral("Zany")] = c.zany;
        ScopedLogPreferences scope(preferences);
        // The first call reads the preferences; the second answers from what they left, which
        // while nothing is debugged is a shortcut of its own.
        for (int call = 0; call < 2; ++call)
            EXPECT_EQ(XErrorHandler::MaybeShouldLog(c.category), c.expected)
                << c.category << " with Debug " << c.debug.toString().toStdString() << ", call " << call;
    }
}

TEST(XErrorHandler, BadCategoryLengthsAssertAndLog)
{
    ScopedLogPreferences scope({});
    EXPECT_FALSE(XErrorHandler::MaybeShouldLog("HID")); // the preferences are read: nothing is debugged
    EXPECT_TRUE(XErrorHandler::MaybeShouldLog("ab"));
    EXPECT_TRUE(XErrorHandler::MaybeShouldLog(k100Characters.toUtf8().constData()));
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(AnyLineContains(lines, QStringLiteral("Assertion Failed: strlen( code ) >= 3, ")));
    EXPECT_TRUE(AnyLineContains(lines, QStringLiteral("Assertion Failed: strlen( code ) < MAXCODELEN, ")));
}

TEST(XErrorHandler, FirstTestWritesTheDebugLevel)
{
    ScopedLogPreferences scope({{QStringLiteral("Debug"), QStringLiteral("HID")}});
    QVLog("HID", "hello");
    EXPECT_EQ(ScopedLogPreferences::Lines(), (QStringList{QStringLiteral("Debugging level set to ' HID '"),
                                                          QStringLiteral("hello")}));
}

TEST(XErrorHandler, AccurateTimeAddsMicroseconds)
{
    ScopedLogPreferences scope({{QStringLiteral("Debug"), QStringLiteral("HID AccurateTime")}});
    QVLog("HID", "event");
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_EQ(lines.size(), 2);
    const QStringList parts = lines[1].split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 2);
    bool isNumber = false;
    parts[0].toULongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(parts[1], QStringLiteral("event"));
}

TEST(XErrorHandler, FoldsRepeatsButNeverExecuteMacroLines)
{
    ScopedLogPreferences scope({});
    for (int i = 0; i < 3; ++i)
        QVLog("always", "same");
    QVLog("always", "other");
    QVLog("always", "Execute macro %@", QStringLiteral("A"));
    QVLog("always", "Execute macro %@", QStringLiteral("A"));
    QVLog("always", "line\r\nbreak\rhere");
    EXPECT_EQ(ScopedLogPreferences::Lines(),
              (QStringList{QStringLiteral("same"), QStringLiteral("Last message repeated 3 times"),
                           QStringLiteral("other"), QStringLiteral("Execute macro A"), QStringLiteral("Execute macro A"),
                           QStringLiteral("line"), QStringLiteral("break"), QStringLiteral("here")}));
}

// Lines logged while the log's queue is still writing earlier ones are written together:
// every line arrives once, each thread's in the order logged, and a line UTF-8 cannot carry is
// left out without its neighbours.
TEST(XErrorHandler, LinesLoggedTogetherArriveOnceAndInOrder)
{
    ScopedLogPreferences scope({});
    constexpr int kThreads = 4;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
            {
                QVLog("always", "thread %d line %d", t, i);
                if (i == kLines / 2)
                    LogToLogFile(QString(QChar(0xD800)) + QStringLiteral(" unpaired"));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    int next[kThreads] = {};
    for (const QString& line : ScopedLogPreferences::Lines())
    {
        ASSERT_FALSE(line.contains(QStringLiteral("unpaired"))) << line.toStdString();
        const QStringList words = line.split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), 4) << line.toStdString();
        const int t = words[1].toInt();
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(words[3].toInt(), next[t]) << line.toStdString();
        next[t] = words[3].toInt() + 1;
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines) << "thread " << t;
}

TEST(XErrorHandler, SourcePrefixIsShortened)
{
    ScopedLogPreferences scope({});
    QVAssert(1 + 1 == 3);
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Assertion Failed: 1 + 1 == 3,  file: …/Tests/XCAF/XErrorHandlerTests.cpp:")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", value: 0")));
}

// The texts are the log's own wording, searched for by users and tests: each macro must log
// exactly the text it was given, with the value where one is reported.
TEST(XErrorHandler, AssertionMacrosLogTheGivenTexts)
{
    ScopedLogPreferences scope({});
    const size_t length = 57;
    QVAssertText(length <= 56, "len <= 56");
    QVAssertText(length > 56, "never logged");
    QVAssertFailedValue("N_Bytes%8 == 0", length);
    QVAssertFailed("!IsEmpty( name )");
    QVAssertMainThread();
    std::thread([] { QVAssertMainThread(); }).join();
    const struct
    {
        const char* start;
        const char* end;
    } expected[] = {
        {"Assertion Failed: len <= 56,  file: …/Tests/XCAF/XErrorHandlerTests.cpp:", ", value: 0"},
        {"Assertion Failed: N_Bytes%8 == 0,  file: …/Tests/XCAF/XErrorHandlerTests.cpp:", ", value: 57"},
        {"Assertion Failed: !IsEmpty( name ),  file: ", ", value: 0"},
        {"Assertion Failed: [NSThread isMainThread],  file: ", ", value: 0"},
    };
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_EQ(lines.size(), std::size(expected)) << lines.join(QLatin1Char('\n')).toStdString();
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_TRUE(lines[i].startsWith(QString::fromUtf8(expected[i].start))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(QString::fromUtf8(expected[i].end))) << lines[i].toStdString();
    }
}

TEST(XErrorHandler, ExceptionsCarryTheirLocation)
{
    ScopedLogPreferences scope({});
    try
    {
        QVThrowIfNot(false && "dictionary");
        FAIL();
    }
    catch (const XException& exception)
    {
        EXPECT_EQ(exception.Message(), QStringLiteral("false && \"dictionary\""));
        EXPECT_TRUE(exception.Location().endsWith(QStringLiteral("XErrorHandlerTests.cpp:") + QString::number(__LINE__ - 6)));
        exception.WarnUncaught(QStringLiteral("Test"));
    }
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("WARNING: Uncaught Exception in Test: false && \"dictionary\", …/Tests/")));
}

TEST(XErrorHandler, LogFileIsPrivate)
{
    ScopedLogPreferences scope({});
    QVLog("always", "private");
    XErrorHandler::Flush();
    struct stat info;
    ASSERT_EQ(::stat(LogFilePath().toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(LogsFolderPath().toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(LogFilePath().endsWith(QStringLiteral("/Quavrel/Engine.log")));

    // The folder removed under the writer is made again, as privately, by the next write.
    const QByteArray folder = (Platform::StateHomeFolder() + QStringLiteral("/Quavrel")).toUtf8();
    ASSERT_TRUE(QDir(QString::fromUtf8(folder)).removeRecursively());
    QVLog("always", "after the folder went");
    XErrorHandler::Flush();
    ASSERT_EQ(::stat(folder.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(TestSupport::ReadFile(QString::fromUtf8(folder) + QStringLiteral("/Engine.log")).endsWith(" after the folder went\n"));
}

TEST(XErrorHandler, TrimsOnlyAboveThirteenMillionBytes)
{
    for (const qint64 size : {qint64(13000000), qint64(13000001)})
    {
        ScopedLogPreferences scope({});
        // Lines of 100 bytes (99 characters and a line feed), padded at the front to the size.
        QByteArray content(size % 100, 'p');
        const QByteArray line = QByteArray(99, 'l') + '\n';
        while (content.size() < size)
            content += line;
        ASSERT_EQ(content.size(), size);
        ASSERT_TRUE(TestSupport::WriteFile(LogFilePath(), content));
        QVLog("always", "after trim");
        XErrorHandler::Flush();
        const QByteArray result = TestSupport::ReadFile(LogFilePath());
        if (size == 13000000)
        {
            EXPECT_TRUE(result.startsWith(content.left(100)));
            EXPECT_GT(result.size(), size);
        }
        else
        {
            EXPECT_LE(result.size(), 7000000 + 40);
            EXPECT_TRUE(result.startsWith(line)) << "kept text starts at a whole line";
            EXPECT_TRUE(result.endsWith("after trim\n"));
        }
    }
}

TEST(XErrorHandler, TrimOfOnlyLineFeedsEmptiesTheFile)
{
    ScopedLogPreferences scope({});
    QByteArray content(13000001, 'x');
    content.replace(13000001 - 7000000 + 10, 7000000 - 10, QByteArray(7000000 - 10, '\n'));
    ASSERT_TRUE(TestSupport::WriteFile(LogFilePath(), content));
    QVLog("always", "fresh");
    XErrorHandler::Flush();
    EXPECT_TRUE(TestSupport::ReadFile(LogFilePath()).endsWith(" fresh\n"));
    EXPECT_LT(TestSupport::ReadFile(LogFilePath()).size(), 40);
}

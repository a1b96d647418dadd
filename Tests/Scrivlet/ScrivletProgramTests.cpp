// scrivlet run as a process, as its callers run it: the mode word and standard input against
// the bytes on standard output (read back with libplist, an independent reader), the exit
// status and the lines it sends to the system log (echoed on standard error for the tests).
#include <cmath>
#include <csignal>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStringList>

#include <plist/plist.h>

#include "TestSupport.h"
#include "XCAF/XBinaryPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
const QString kProgram = QString::fromUtf8(QV_SCRIVLET_PROGRAM);

struct FilterRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int status = -1;
    QByteArray out;
    QStringList logLines;
};

enum class Engine
{
    Simulated,
    None,
};

FilterRun RunFilter(const QStringList& arguments, const QByteArray& input, Engine engine = Engine::Simulated,
                    const QString& program = kProgram)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"));
    if (engine == Engine::Simulated)
        environment.insert(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"), QStringLiteral("simulated"));
    environment.insert(QStringLiteral("QUAVREL_SCRIVLET_LOG_STDERR"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    FilterRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(30000);
    if (!run.finished)
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitStatus = process.exitStatus();
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            run.logLines.append(line);
    return run;
}

struct PlistDeleter
{
    void operator()(void* node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

PlistNode ReadBinary(const QByteArray& bytes)
{
    plist_t node = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &node);
    return PlistNode(node);
}

struct Empty
{
};
struct Raw
{
    QByteArray bytes;
};
using Expected = std::variant<Empty, QString, QStringList, qint64, Raw>;

// What the output holds, described for the failure message; nullopt when it matches.
std::optional<QString> Mismatch(const QByteArray& out, const Expected& expected)
{
    if (std::holds_alternative<Empty>(expected))
        return out.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("output not empty: ") + out.toHex());
    if (const Raw* raw = std::get_if<Raw>(&expected))
        return out == raw->bytes ? std::nullopt : std::optional<QString>(QStringLiteral("bytes ") + out.toHex());
    if (!out.startsWith("bplist00"))
        return QStringLiteral("not a binary property list: ") + out.toHex();
    const PlistNode node = ReadBinary(out);
    if (!node)
        return QStringLiteral("libplist cannot read it");
    const plist_type type = plist_get_node_type(node.get());
    if (const QString* text = std::get_if<QString>(&expected))
    {
        if (type != PLIST_STRING)
            return QStringLiteral("not a string");
        char* value = nullptr;
        plist_get_string_val(node.get(), &value);
        const QString got = QString::fromUtf8(value);
        free(value);
        return got == *text ? std::nullopt : std::optional<QString>(QStringLiteral("string ") + got);
    }
    if (const QStringList* list = std::get_if<QStringList>(&expected))
    {
        if (type != PLIST_ARRAY)
            return QStringLiteral("not an array");
        QStringList got;
        for (uint32_t i = 0; i < plist_array_get_size(node.get()); ++i)
        {
            plist_t item = plist_array_get_item(node.get(), i);
            if (plist_get_node_type(item) != PLIST_STRING)
                return QStringLiteral("an item is not a string");
            char* value = nullptr;
            plist_get_string_val(item, &value);
            got.append(QString::fromUtf8(value));
            free(value);
        }
        return got == *list ? std::nullopt : std::optional<QString>(QStringLiteral("array ") + got.join(u'|'));
    }
    if (type != PLIST_UINT)
        return QStringLiteral("not an integer");
    uint64_t value = 0;
    plist_get_uint_val(node.get(), &value);
    const qint64 got = qint64(value);
    return got == std::get<qint64>(expected) ? std::nullopt : std::optional<QString>(QStringLiteral("integer %1").arg(got));
}

struct Case
{
    const char* name;
    QStringList arguments;
    QByteArray input;
    Expected expected;
    // The one line logged, or none.
    std::optional<QString> logLine;
    Engine engine = Engine::Simulated;
};

const QString kNotAvailableRun =
    QStringLiteral("QVERROR:Internal AppleScript Execute Error AppleScript is not available on this system");
const QString kAllowMessage = QStringLiteral("To run it, turn on ALLOW JavaScript from apple Events in the Develop menu.");

TEST(ScrivletProgram, ModesConversionsAndErrors)
{
    const Case cases[] = {
        {"compile formats the source", {"compile"}, "  text a  \n\nnumber 3\n", QStringLiteral("text a\nnumber 3"), std::nullopt},
        {"compilejs formats the source", {"compilejs"}, "echo", QStringLiteral("echo"), std::nullopt},
        {"compile error", {"compile"}, "compile-fail oops", Empty{},
         QStringLiteral("Quavrel Internal AppleScript Compile Error: oops")},
        {"compilejs error", {"compilejs"}, "compile-fail oops", Empty{},
         QStringLiteral("Quavrel Internal JavaScript Compile Error: oops")},
        {"compile syntax error", {"compile"}, "frobnicate", Empty{},
         QStringLiteral("Quavrel Internal AppleScript Compile Error: Expected a simulated statement but found “frobnicate”.")},
        {"string", {"string"}, "text hello", QStringLiteral("hello"), std::nullopt},
        {"string of a number", {"string"}, "number 42", QStringLiteral("42"), std::nullopt},
        {"string of a list of texts", {"string"}, "list a,b", QStringLiteral("ab"), std::nullopt},
        {"string of a list with an item without text", {"string"}, "list a,,c", Empty{}, std::nullopt},
        {"string of no value", {"string"}, "", Empty{}, std::nullopt},
        {"string of a failing script", {"string"}, "fail boom", QStringLiteral("QVERROR:Internal AppleScript Execute Error boom"),
         QStringLiteral("Quavrel Internal AppleScript Execute Error boom")},
        {"string of a script that does not compile", {"string"}, "compile-fail bad", 
         QStringLiteral("QVERROR:Internal AppleScript Execute Error bad"), QStringLiteral("Quavrel Internal AppleScript Execute Error bad")},
        {"string of the JavaScript switch error", {"string"}, ("fail " + kAllowMessage).toUtf8(),
         QStringLiteral("QVERROR:") + kAllowMessage, std::nullopt},
        {"date of a number", {"date"}, "number 5", Empty{}, std::nullopt},
        {"date", {"date"}, "date 3000000000", qint64(3000000000), std::nullopt},
        {"date before 1904", {"date"}, "date -86400", qint64(-86400), std::nullopt},
        {"date of a failing script", {"date"}, "fail boom", Empty{}, QStringLiteral("Quavrel Internal AppleScript Execute Error boom")},
        {"arrayOfStrings", {"arrayOfStrings"}, "list a,,c", QStringList{"a", "", "c"}, std::nullopt},
        {"arrayOfStrings trailing empty item", {"arrayOfStrings"}, "list a,", QStringList{"a", ""}, std::nullopt},
        {"arrayOfStrings of an empty list", {"arrayOfStrings"}, "list", QStringList{}, std::nullopt},
        {"arrayOfStrings of a text", {"arrayOfStrings"}, "text abc", QStringList{}, std::nullopt},
        {"arrayOfStrings of an error", {"arrayOfStrings"}, "fail boom", QStringList{},
         QStringLiteral("Quavrel Internal AppleScript Execute Error boom")},
        {"integer of a text", {"integer"}, "text 12", qint64(12), std::nullopt},
        {"integer of a text with blanks", {"integer"}, "text  -7 ", qint64(-7), std::nullopt},
        {"integer of a word", {"integer"}, "text x", qint64(0), std::nullopt},
        {"integer beyond 32 bits", {"integer"}, "number 1099511627776", qint64(0), std::nullopt},
        {"integer at the 32-bit top", {"integer"}, "number 2147483647", qint64(2147483647), std::nullopt},
        {"integer at the 32-bit bottom", {"integer"}, "number -2147483648", qint64(-2147483648LL), std::nullopt},
        {"integer just past the 32-bit top", {"integer"}, "number 2147483648", qint64(0), std::nullopt},
        {"integer of a date", {"integer"}, "date 5", qint64(0), std::nullopt},
        {"integer of an error", {"integer"}, "fail boom", qint64(0), QStringLiteral("Quavrel Internal AppleScript Execute Error boom")},
        {"nothing", {"nothing"}, "text a", Empty{}, std::nullopt},
        {"nothing of an error still logs", {"nothing"}, "fail boom", Empty{}, QStringLiteral("Quavrel Internal AppleScript Execute Error boom")},
        {"test", {"test"}, "text h\xC3\xA9llo", Raw{"h\xC3\xA9llo"}, std::nullopt},
        {"test of an error", {"test"}, "fail boom", Raw{"QVERROR:Internal AppleScript Execute Error boom"},
         QStringLiteral("Quavrel Internal AppleScript Execute Error boom")},
        {"echo", {"string"}, "echo\n", QStringLiteral("echo\n"), std::nullopt},
        {"mode with a trailing blank", {"compile "}, "text a", Empty{}, std::nullopt},
        {"mode with a capital", {"Compile"}, "text a", Empty{}, std::nullopt},
        {"mode word prefix", {"str"}, "text a", Empty{}, std::nullopt},
        {"mode word longer than the bound", {"stringstringstringstringstring"}, "text a", Empty{}, std::nullopt},
        {"two arguments", {"string", "string"}, "text a", Empty{}, std::nullopt},
        {"no argument", {}, "text a", Empty{}, std::nullopt},
        {"text ends at the first zero byte", {"string"}, QByteArray("text a\0text b", 13), QStringLiteral("a"), std::nullopt},
        {"invalid UTF-8", {"string"}, "text \xFF", Empty{}, std::nullopt},
        {"overlong UTF-8", {"string"}, "text \xC0\xAF", Empty{}, std::nullopt},
        {"UTF-8 surrogate", {"string"}, "text \xED\xA0\x80", Empty{}, std::nullopt},
        {"truncated UTF-8", {"string"}, "text \xE2\x80", Empty{}, std::nullopt},
        {"invalid bytes after the zero byte do not count", {"string"}, QByteArray("text ok\0\xFF", 9), QStringLiteral("ok"),
         std::nullopt},
        {"none engine: string", {"string"}, "return 1", kNotAvailableRun,
         QStringLiteral("Quavrel Internal AppleScript Execute Error AppleScript is not available on this system"), Engine::None},
        {"none engine: compile", {"compile"}, "return 1", Empty{},
         QStringLiteral("Quavrel Internal AppleScript Compile Error: AppleScript is not available on this system"), Engine::None},
        {"none engine: compilejs", {"compilejs"}, "1", Empty{},
         QStringLiteral("Quavrel Internal JavaScript Compile Error: JavaScript for Automation is not available on this system"),
         Engine::None},
        {"none engine: test", {"test"}, "return 1", Raw{kNotAvailableRun.toUtf8()},
         QStringLiteral("Quavrel Internal AppleScript Execute Error AppleScript is not available on this system"), Engine::None},
        {"none engine: date", {"date"}, "return 1", Empty{},
         QStringLiteral("Quavrel Internal AppleScript Execute Error AppleScript is not available on this system"), Engine::None},
        {"none engine: integer", {"integer"}, "return 1", qint64(0),
         QStringLiteral("Quavrel Internal AppleScript Execute Error AppleScript is not available on this system"), Engine::None},
        {"none engine: arrayOfStrings", {"arrayOfStrings"}, "return 1", QStringList{},
         QStringLiteral("Quavrel Internal AppleScript Execute Error AppleScript is not available on this system"), Engine::None},
        {"none engine ignores the simulated statements", {"string"}, "text a", kNotAvailableRun,
         QStringLiteral("Quavrel Internal AppleScript Execute Error AppleScript is not available on this system"), Engine::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FilterRun run = RunFilter(c.arguments, c.input, c.engine);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.status, 0);
        const std::optional<QString> mismatch = Mismatch(run.out, c.expected);
        EXPECT_FALSE(mismatch) << mismatch.value_or(QString()).toStdString();
        if (c.logLine)
        {
            ASSERT_EQ(run.logLines.size(), 1) << run.logLines.join(u'\n').toStdString();
            EXPECT_TRUE(run.logLines.front().endsWith(QStringLiteral(": ") + *c.logLine)) << run.logLines.front().toStdString();
        }
        else
        {
            EXPECT_TRUE(run.logLines.isEmpty()) << run.logLines.join(u'\n').toStdString();
        }
    }
}

// The filter writes its property lists without Qt: each output is, byte for byte, what the
// engine's own codec writes for the value, and its texts of dates and numbers are what the
// engine's text classes give (both computed here as the expectation).
TEST(ScrivletProgram, OutputMatchesTheEngineCodec)
{
    const auto dateText = [](qint64 seconds1904) {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds1904 - 2082844800, Qt::UTC);
        return QLocale::c().toString(date, QStringLiteral("dddd, d MMMM yyyy 'at' HH:mm:ss"));
    };
    // How the engine's text classes coerce a text to a 32-bit integer.
    const auto integerOf = [](const QString& text) -> qint64 {
        const QString trimmed = text.trimmed();
        bool ok = false;
        const qlonglong integer = trimmed.toLongLong(&ok);
        if (ok)
            return integer >= INT32_MIN && integer <= INT32_MAX ? integer : 0;
        const double real = trimmed.toDouble(&ok);
        if (ok && std::isfinite(real) && real == std::floor(real) && real >= INT32_MIN && real <= INT32_MAX)
            return qint64(real);
        return 0;
    };
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(QString::number(i % 40));
    const QString longText(300, QLatin1Char('w'));
    const struct
    {
        const char* name;
        QString mode;
        QByteArray input;
        QVariant expected;
    } cases[] = {
        {"ASCII text", "string", "text hello", QStringLiteral("hello")},
        {"empty text", "string", "text", QString()},
        {"text of 15 characters", "string", "text abcdefghijklmno", QStringLiteral("abcdefghijklmno")},
        {"text past 255 characters", "compile", "text " + longText.toUtf8(), QString(QStringLiteral("text ") + longText)},
        {"UTF-16 text", "string", "text h\xC3\xA9llo \xE2\x82\xAC", QStringLiteral("h\u00E9llo \u20AC")},
        {"text outside the BMP", "string", "text \xF0\x9F\x98\x80!", QString::fromUtf8("\xF0\x9F\x98\x80!")},
        {"array with repeated items", "arrayOfStrings", "list a,,a,,b", QStringList{"a", "", "a", "", "b"}},
        {"array of 300 items", "arrayOfStrings", "list " + many.join(u',').toUtf8(), many},
        {"array of UTF-16 items", "arrayOfStrings", "list \xC3\xA9,e,\xC3\xA9", QStringList{"\u00E9", "e", "\u00E9"}},
        {"integer zero", "integer", "text 0", qint64(0)},
        {"negative integer", "integer", "number -1", qint64(-1)},
        {"integer of two bytes", "integer", "number 300", qint64(300)},
        {"integer at the 32-bit top", "integer", "number 2147483647", qint64(2147483647)},
        {"date past 32 bits", "date", "date 5000000000", qint64(5000000000)},
        {"negative date", "date", "date -86400", qint64(-86400)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FilterRun run = RunFilter({c.mode}, c.input);
        ASSERT_TRUE(run.finished);
        const QVResult<QByteArray> expected = XBinaryPropertyList::Write(c.expected);
        ASSERT_TRUE(expected);
        EXPECT_EQ(run.out.toHex().toStdString(), expected->toHex().toStdString());
    }

    const qint64 dates[] = {0, 3000000000, 2082844800, -1, 2082844800 - 62135596800, 2082844800 - 62135596801,
                            2082844800 - 62198755200, 2082844800 + 253402300800, 2082844800 - 1000000000000,
                            2082844800 + 9223372036854775LL, 2082844800 - 9223372036854775LL};
    for (const qint64 date : dates)
    {
        SCOPED_TRACE(date);
        const FilterRun run = RunFilter({"string"}, "date " + QByteArray::number(date));
        const std::optional<QString> mismatch = Mismatch(run.out, dateText(date));
        EXPECT_FALSE(mismatch) << mismatch.value_or(QString()).toStdString();
    }
    // Past what a date holds there is no text, and so nothing written.
    for (const qint64 date : {2082844800 + 9223372036854776LL, 2082844800 - 9223372036854776LL,
                              std::numeric_limits<qint64>::min()})
    {
        SCOPED_TRACE(date);
        EXPECT_TRUE(RunFilter({"string"}, "date " + QByteArray::number(date)).out.isEmpty());
    }

    const char* const texts[] = {"+5", "-0", "0007", " \t12\u00A0", "\u3000 8 \u2029", "\u22125", "1.", ".5e1",
                                 "1e", "1e+3", "2E-0", "0x10", "1,000", "1_0", "+-1", "inf", "nan", "1e400",
                                 "2147483647.0", "-2147483648", "2147483648", "99999999999999999999", "1.5",
                                 "\u0663", "-", "."};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Statements are trimmed of blanks and tabs, so the text is given as a list item.
        const FilterRun run = RunFilter({"integer"}, QByteArray("list ") + text);
        const std::optional<QString> mismatch = Mismatch(run.out, integerOf(QString::fromUtf8(text)));
        EXPECT_FALSE(mismatch) << mismatch.value_or(QString()).toStdString();
    }
}

// The filter refuses input past 16 MiB whole; up to it, the text before the zero byte counts.
TEST(ScrivletProgram, InputBound)
{
    const qsizetype limit = qsizetype(16) << 20;
    QByteArray input("text a", 6);
    input.append('\0');
    input.append(QByteArray(limit - input.size(), 'x'));
    FilterRun run = RunFilter({"string"}, input);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(Mismatch(run.out, QStringLiteral("a")));
    EXPECT_TRUE(run.logLines.isEmpty());

    input.append('x');
    run = RunFilter({"string"}, input);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.isEmpty());
    ASSERT_EQ(run.logLines.size(), 1);
    EXPECT_TRUE(run.logLines.front().contains(QStringLiteral("larger than 16 MiB")));
}

// Compiling arms a 4-second alarm that nothing cancels: a compile still busy then is ended by
// the signal, with nothing written, even when its caller ignores that signal (the shell hands
// the ignoring on). The shell reports the signal as 128 + SIGALRM.
TEST(ScrivletProgram, CompileIsEndedByItsAlarm)
{
    // The shell is given the program as $0.
    const FilterRun run = RunFilter({"-c", "trap '' ALRM; \"$0\" compile; echo \"status $?\"", kProgram}, "sleep 6\ntext late",
                                    Engine::Simulated, QStringLiteral("/bin/sh"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.out, QByteArray("status ") + QByteArray::number(128 + SIGALRM) + "\n");
}
// Typed into a shell that finds the program on its PATH, with nothing in the environment to
// choose an engine: the property list of the error this system answers every run with.
TEST(ScrivletProgram, AsAUserTypesIt)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"));
    environment.remove(QStringLiteral("QUAVREL_SCRIVLET_LOG_STDERR"));
    environment.insert(QStringLiteral("PATH"), QFileInfo(kProgram).absolutePath() + QStringLiteral(":/usr/bin:/bin"));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo 'return 1' | scrivlet string")});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_TRUE(shell.readAllStandardError().isEmpty());
    const std::optional<QString> mismatch = Mismatch(shell.readAllStandardOutput(), kNotAvailableRun);
    EXPECT_FALSE(mismatch) << mismatch.value_or(QString()).toStdString();
}
} // namespace

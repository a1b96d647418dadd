// Read File and Write File on a temporary tree: loading the stored keys, text detection, each
// source and format that needs no clipboard, appending, the Trash, folders and links at the
// destination, the formats without a writer, and the encodings checked against iconv.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Files/AReadFile.h"
#include "Actions/Files/AWriteFile.h"
#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/TextFileDecoding.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::OutsideProgram;

using namespace ExecutorTest;

namespace ReadWriteFileTests
{
QString AtInReadWriteFile(const QString& relative)
{
    return QDir::homePath() + QStringLiteral("/rw/") + relative;
}

QByteArray ContentsInReadWriteFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool ExistsInReadWriteFile(const QString& path)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString TrashedFile(const QString& name)
{
    return Platform::DataHomeFolder() + QStringLiteral("/Trash/files/") + name;
}

QVariantMap WriteAction(const QVariantMap& extra)
{
    QVariantMap dictionary{
        {"MacroActionType", "WriteFile"}, {"Source", "Text"},   {"Text", "hello"}, {"Format2", "PlainText"},
        {"Format", "PlainText"},          {"Encoding", "UTF8"}, {"Append", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        dictionary.insert(it.key(), it.value());
    return dictionary;
}

QVariantMap ReadAction(const QString& source, const QString& variable = QStringLiteral("Read"))
{
    return {{"MacroActionType", "ReadFile"},
            {"Destination", "Variable"},
            {"Variable", variable},
            {"Source", source}};
}

QString VariableInReadWriteFile(const QString& name)
{
    return QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(), name,
                                        QVVariables::AllowNil::Yes)
        .value_or(QStringLiteral("(none)"));
}

class ReadWriteFileRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Start();
        QDir(AtInReadWriteFile(QString())).removeRecursively();
        QDir(Platform::DataHomeFolder() + QStringLiteral("/Trash")).removeRecursively();
        QDir().mkpath(AtInReadWriteFile(QString()));
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::Finish();
    }

    // Runs the action in a list; the action's failure message, or "" when it succeeded.
    QString Run(const QVariantMap& dictionary)
    {
        QString result = QStringLiteral("(not reached)");
        auto after = NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(dictionary));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        return result == QLatin1String("OK") ? QString() : result;
    }
};

TEST(WriteFileKeys, FormatEncodingAndSourceAreRead)
{
    struct Row
    {
        QVariantMap keys;
        std::optional<WriteFileFormatType> format; // nullopt: loading throws
    };
    const Row rows[] = {
        {{{"Format2", "WebArchive"}, {"Format", "WordDoc"}}, kWriteFileFormatWebArchive},
        // The older naming alone: index 5 was called WordDoc there.
        {{{"Format", "WordDoc"}}, kWriteFileFormatWebArchive},
        {{{"Format", "WebArchive"}}, kWriteFileFormatOfficeOpenXML},
        {{{"Format2", "Nonsense"}, {"Format", "GIF"}}, kWriteFileFormatGIF},
        {{{"Format2", "WordDoc"}}, kWriteFileFormatWordDoc},
        {{{"Format2", "Nonsense"}, {"Format", "Nonsense"}}, std::nullopt},
        {{{"Format2", "RTF"}, {"Encoding", QVariant()}}, std::nullopt},
        {{{"Format2", "RTF"}, {"Encoding", "utf8"}}, std::nullopt},
        {{{"Format2", "RTF"}, {"Source", "Clipboards"}}, std::nullopt},
    };
    for (const Row& row : rows)
    {
        QVariantMap dictionary{
            {"MacroActionType", "WriteFile"}, {"Source", "Variable"}, {"Encoding", "Latin1"}};
        for (auto it = row.keys.begin(); it != row.keys.end(); ++it)
            if (it.value().isValid())
                dictionary.insert(it.key(), it.value());
            else
                dictionary.remove(it.key());
        SCOPED_TRACE(QVariant(dictionary).toString().toStdString() + " " +
                     QStringList(dictionary.keys()).join(u',').toStdString());
        if (!row.format)
        {
            EXPECT_THROW(AWriteFile().InitializeFromDictionary(dictionary), XException);
            continue;
        }
        AWriteFile action;
        action.InitializeFromDictionary(dictionary);
        EXPECT_EQ(action.GetFormat(), *row.format);
        const QVariantMap saved = action.CopyToPropertyList(false);
        EXPECT_EQ(saved.value("Format2").toString(),
                  QString::fromLatin1(kWriteFileFormatTypeNames[*row.format]));
        EXPECT_EQ(saved.value("Format").toString(),
                  QString::fromLatin1(kWriteFileBadFormatTypeNames[*row.format]));
        EXPECT_EQ(saved.value("Encoding").toString(), u"Latin1");
    }
}

TEST(ReadFileText, ByteOrderMarkOrUTF8)
{
    const QString text = QStringLiteral("Grüße \U0001F600 line\r\nend");
    const auto bytes = [](const char* raw, qsizetype n) { return QByteArray(raw, n); };
    QByteArray le = bytes("\xFF\xFE", 2), be = bytes("\xFE\xFF", 2);
    for (const char16_t unit : text.toStdU16String())
    {
        le.append(char(unit & 0xFF)).append(char(unit >> 8));
        be.append(char(unit >> 8)).append(char(unit & 0xFF));
    }
    QByteArray utf32le = bytes("\xFF\xFE\0\0", 4);
    for (const char32_t c : text.toStdU32String())
        for (int i = 0; i < 4; ++i)
            utf32le.append(char((c >> (8 * i)) & 0xFF));
    const struct
    {
        QByteArray data;
        std::optional<QString> text;
    } rows[] = {
        {text.toUtf8(), text},
        {bytes("\xEF\xBB\xBF", 3) + text.toUtf8(), text},
        {le, text},
        {be, text},
        {utf32le, text},
        {QByteArray(), QString()},
        {bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), std::nullopt},
        {bytes("caf\xE9", 4), std::nullopt},
        {bytes("\xFF\xFE\x00\xD8", 4), std::nullopt}, // a lone high surrogate after the mark
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.data.toHex().toStdString());
        const QVResult<QString> decoded = DecodeTextFileData(row.data);
        ASSERT_EQ(decoded.ok(), row.text.has_value()) << (decoded ? "" : decoded.error().toStdString());
        if (row.text)
        {
            EXPECT_EQ(*decoded, *row.text);
        }
    }
}

TEST_F(ReadWriteFileRun, ReadIntoAVariable)
{
    QByteArray utf16("\xFF\xFE", 2);
    for (const char16_t unit : u"wide ☃")
        if (unit)
            utf16.append(char(unit & 0xFF)).append(char(unit >> 8));
    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("wide.txt"), utf16));
    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("binary.bin"), QByteArray("\xC3(\x00\xFF", 4)));

    EXPECT_EQ(Run(ReadAction(AtInReadWriteFile("wide.txt"))), QString());
    EXPECT_EQ(VariableInReadWriteFile("Read"), u"wide ☃");
    EXPECT_EQ(Run(ReadAction(QStringLiteral("%Variable%Dir%rw/wide.txt"), QStringLiteral("Other"))),
              "Read File action failed because source is not a full path rw/wide.txt");
    EXPECT_EQ(VariableInReadWriteFile("Other"), u"(none)");
    const QString binary = Run(ReadAction(AtInReadWriteFile("binary.bin"), QStringLiteral("Other")));
    EXPECT_TRUE(binary.startsWith("Read File action failed to read text file with error "))
        << binary.toStdString();
    const QString missing = Run(ReadAction(AtInReadWriteFile("missing.txt"), QStringLiteral("Other")));
    EXPECT_TRUE(missing.startsWith("Read File action failed to read text file with error "))
        << missing.toStdString();
    // A pipe with no writer would block whoever opens it: it is refused, as is a device.
    ASSERT_EQ(mkfifo(QFile::encodeName(AtInReadWriteFile("pipe")).constData(), 0600), 0);
    EXPECT_EQ(Run(ReadAction(AtInReadWriteFile("pipe"), QStringLiteral("Other"))),
              "Read File action failed to read text file with error the item is not a regular file");
    EXPECT_EQ(Run({{"MacroActionType", "ReadFile"}, {"Destination", "Clipboard"}, {"Source", "/dev/zero"}}),
              "Read File action failed to read file /dev/zero");
    EXPECT_EQ(Run(WriteAction({{"Append", true}, {"Destination", AtInReadWriteFile("pipe")}})),
              "Write File action failed because destination exists and is not a file " + AtInReadWriteFile("pipe"));
    const QString folder = Run(ReadAction(AtInReadWriteFile(QString()), QStringLiteral("Other")));
    EXPECT_TRUE(folder.startsWith("Read File action failed to read text file with error "))
        << folder.toStdString();
    EXPECT_EQ(VariableInReadWriteFile("Other"), u"(none)");
}

TEST_F(ReadWriteFileRun, RelativeSourcesAndDestinationsCreditNothing)
{
    for (const QVariantMap& dictionary :
         {ReadAction(QStringLiteral("relative.txt")), WriteAction({{"Destination", "relative.txt"}})})
    {
        // Run from inside a running action, so that its failure has a macro to report to.
        const auto action = Load(dictionary);
        float credit = -1;
        auto probe = NewProbe();
        probe->onDo = [&] { credit = action->DoAction(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::make_unique<ScriptedAction>(probe, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        EXPECT_EQ(credit, 0.0f) << dictionary.value("MacroActionType").toString().toStdString();
    }
}

TEST_F(ReadWriteFileRun, WritesEachTextFormatAndSource)
{
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Body"),
                     QStringLiteral("from ✓ variable"), QVVariables::kFromEngineAction);
    struct Row
    {
        QVariantMap keys;
        QString file;
        QByteArray expected; // the file's bytes, or a prefix of them for documents
        bool prefix = false;
    };
    const Row rows[] = {
        {{{"Source", "Variable"}, {"Variable", "Body"}, {"Format2", "PNG"}},
         "var.png",
         "from \xE2\x9C\x93 variable"},
        {{{"Text", "100%Variable%Body%"}, {"Format2", "PlainText"}},
         "tokens.txt",
         "100from \xE2\x9C\x93 variable"},
        {{{"Text", "100%Variable%Body%"}, {"ProcessingMode", "Nothing"}}, "raw.txt", "100%Variable%Body%"},
        {{{"Text", "a\r\nb\n"}, {"Encoding", "UTF16"}},
         "u16.txt",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0b\0\n\0",
                    12)},
        {{{"Text", "é"}, {"Encoding", "Latin1"}}, "latin.txt", "\xE9"},
        {{{"Text", "é"}, {"Encoding", "MacRoman"}}, "roman.txt", "\x8E"},
        {{{"Text", "bold"}, {"Format2", "RTF"}}, "doc.rtf", "{\\rtf1", true},
        {{{"Text", "<a&b>"}, {"Format2", "HTML"}}, "page.html", "<!DOCTYPE html>", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file.toStdString());
        QVariantMap keys = row.keys;
        keys.insert("Destination", AtInReadWriteFile(row.file));
        EXPECT_EQ(Run(WriteAction(keys)), QString());
        const QByteArray written = ContentsInReadWriteFile(AtInReadWriteFile(row.file));
        if (row.prefix)
            EXPECT_TRUE(written.startsWith(row.expected)) << written.toStdString();
        else
            EXPECT_EQ(written, row.expected);
    }
    EXPECT_TRUE(ContentsInReadWriteFile(AtInReadWriteFile("page.html")).contains("&lt;a&amp;b&gt;"));
    // UTF-8 cannot carry half a surrogate pair: nothing is written.
    EXPECT_EQ(
        Run(WriteAction({{"Text", QString(QChar(0xD800))}, {"Destination", AtInReadWriteFile("half.txt")}})),
        "Write File failed to get file wrapper from attributed string with error the text cannot be written "
        "in the encoding UTF8");
    EXPECT_FALSE(ExistsInReadWriteFile(AtInReadWriteFile("half.txt")));
    // Nothing but the finished files is left beside them.
    EXPECT_EQ(QDir(AtInReadWriteFile(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              qsizetype(std::size(rows)));
}

TEST_F(ReadWriteFileRun, AppendCreatesAndExtendsWithoutTrashing)
{
    const struct
    {
        const char* encoding;
        QByteArray once;
    } rows[] = {{"UTF8", "\xC3\xA9"},
                {"Latin1", "\xE9"},
                {"MacRoman", "\x8E"},
                {"UTF16", QByteArray("\xFF\xFE\xE9\x00", 4)}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.encoding);
        const QString name = QStringLiteral("append-%1.txt").arg(QLatin1String(row.encoding));
        // The image format is ignored when appending.
        const QVariantMap keys{{"Text", "é"},
                               {"Encoding", row.encoding},
                               {"Append", true},
                               {"Format2", "GIF"},
                               {"Destination", AtInReadWriteFile(name)}};
        EXPECT_EQ(Run(WriteAction(keys)), QString());
        EXPECT_EQ(ContentsInReadWriteFile(AtInReadWriteFile(name)), row.once);
        EXPECT_EQ(Run(WriteAction(keys)), QString());
        EXPECT_EQ(ContentsInReadWriteFile(AtInReadWriteFile(name)), row.once + row.once);
        EXPECT_FALSE(ExistsInReadWriteFile(TrashedFile(name)));
    }
    // A character the encoding cannot carry appends nothing and still succeeds.
    EXPECT_EQ(Run(WriteAction({{"Text", "☃"},
                               {"Encoding", "Latin1"},
                               {"Append", true},
                               {"Destination", AtInReadWriteFile("append-Latin1.txt")}})),
              QString());
    EXPECT_EQ(ContentsInReadWriteFile(AtInReadWriteFile("append-Latin1.txt")), "\xE9\xE9");
}

TEST_F(ReadWriteFileRun, ReplacingTrashesTheOldItem)
{
    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("old.txt"), "old"));
    EXPECT_EQ(Run(WriteAction({{"Destination", AtInReadWriteFile("old.txt")}, {"Text", "new"}})), QString());
    EXPECT_EQ(ContentsInReadWriteFile(AtInReadWriteFile("old.txt")), "new");
    EXPECT_EQ(ContentsInReadWriteFile(TrashedFile("old.txt")), "old");

    // A link at the destination is itself replaced: what it points to is never written.
    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("target.txt"), "target"));
    ASSERT_EQ(symlink(QFile::encodeName(AtInReadWriteFile("target.txt")).constData(),
                      QFile::encodeName(AtInReadWriteFile("link.txt")).constData()),
              0);
    EXPECT_EQ(Run(WriteAction({{"Destination", AtInReadWriteFile("link.txt")}, {"Text", "through?"}})), QString());
    EXPECT_EQ(ContentsInReadWriteFile(AtInReadWriteFile("target.txt")), "target");
    EXPECT_EQ(ContentsInReadWriteFile(AtInReadWriteFile("link.txt")), "through?");
    EXPECT_EQ(QFileInfo(AtInReadWriteFile("link.txt")).isSymLink(), false);

    // A folder is no file for plain text, but an RTFD package replaces it.
    QDir().mkpath(AtInReadWriteFile("folder.rtfd/inside"));
    EXPECT_EQ(Run(WriteAction({{"Destination", AtInReadWriteFile("folder.rtfd")}})),
              "Write File action failed because destination exists and is not a file " + AtInReadWriteFile("folder.rtfd"));
    EXPECT_TRUE(ExistsInReadWriteFile(AtInReadWriteFile("folder.rtfd/inside")));
    EXPECT_EQ(
        Run(WriteAction({{"Destination", AtInReadWriteFile("folder.rtfd")}, {"Format2", "RTFD"}, {"Source", "StyledText"}})),
        QString());
    EXPECT_TRUE(ExistsInReadWriteFile(TrashedFile("folder.rtfd/inside")));
    EXPECT_TRUE(ContentsInReadWriteFile(AtInReadWriteFile("folder.rtfd/TXT.rtf")).startsWith("{\\rtf1"));
    EXPECT_TRUE(ContentsInReadWriteFile(AtInReadWriteFile("folder.rtfd/TXT.rtf")).contains("hello"));
    EXPECT_FALSE(ExistsInReadWriteFile(AtInReadWriteFile("folder.rtfd/inside")));
}

TEST_F(ReadWriteFileRun, WhatCannotBeTrashedStaysAndNothingIsWritten)
{
    // The Trash takes nothing from another file system, so an item there cannot leave.
    const QString elsewhere = QStringLiteral("/dev/shm");
    struct stat shm
    {
    }, data{};
    if (stat("/dev/shm", &shm) != 0 ||
        stat(QFile::encodeName(Platform::DataHomeFolder()).constData(), &data) != 0 ||
        shm.st_dev == data.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable file system other than the Trash's";
    QTemporaryDir folder(elsewhere + QStringLiteral("/quavrel-rw-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("keep.txt"));
    ASSERT_TRUE(TestSupport::WriteFile(path, "keep"));
    EXPECT_EQ(Run(WriteAction({{"Destination", path}})),
              "Write File action failed because destination remains even after attempts to trash it " + path);
    EXPECT_EQ(ContentsInReadWriteFile(path), "keep");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")});
}

TEST_F(ReadWriteFileRun, FormatsWithoutAWriterFailClearly)
{
    const struct
    {
        const char* format;
        const char* name;
    } rows[] = {
        {"SimpleText", "SimpleText"}, {"WebArchive", "Web archive"},        {"WordDoc", "Word 97"},
        {"WordML", "Word 2003 XML"},  {"OfficeOpenXML", "Office Open XML"}, {"OpenDocument", "OpenDocument"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.format);
        const QString path = AtInReadWriteFile(QStringLiteral("doc-%1").arg(QLatin1String(row.format)));
        EXPECT_EQ(Run(WriteAction({{"Destination", path}, {"Format2", row.format}})),
                  QStringLiteral(
                      "Write File failed to get file wrapper from attributed string with error %1 is not "
                      "available on this system")
                      .arg(QLatin1String(row.name)));
        EXPECT_FALSE(ExistsInReadWriteFile(path));
    }
}

TEST_F(ReadWriteFileRun, EncodingsAgreeWithIconvBothWays)
{
    if (QStandardPaths::findExecutable(OutsideProgram("iconv")).isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    const QString text = QStringLiteral("Café – ½ ÿ");
    const struct
    {
        const char* encoding;
        const char* iconvName;
        QString text;
    } rows[] = {{"MacRoman", "MACINTOSH", QStringLiteral("Café – ∂ ÿ")},
                {"Latin1", "LATIN1", QStringLiteral("Café ½ ÿ")},
                {"UTF16", "UTF-16", text}};
    const auto iconv = [](const QStringList& arguments, const QByteArray& input)
    {
        QProcess process;
        process.start(OutsideProgram("iconv"), arguments);
        process.write(input);
        process.closeWriteChannel();
        TestSupport::RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 10);
        return process.readAllStandardOutput();
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.encoding);
        const QString path = AtInReadWriteFile(QStringLiteral("iconv-%1.txt").arg(QLatin1String(row.encoding)));
        EXPECT_EQ(Run(WriteAction({{"Destination", path}, {"Text", row.text}, {"Encoding", row.encoding}})),
                  QString());
        const QByteArray ours = ContentsInReadWriteFile(path);
        EXPECT_EQ(iconv({"-f", row.iconvName, "-t", "UTF-8"}, ours), row.text.toUtf8());
        const QByteArray theirs = iconv({"-f", "UTF-8", "-t", row.iconvName}, row.text.toUtf8());
        EXPECT_EQ(ours, theirs) << ours.toHex().toStdString() << " / " << theirs.toHex().toStdString();
    }
}

TEST_F(ReadWriteFileRun, NamedClipboardsCarryImagesAndStyledText)
{
    const auto clip = CSClipboardDataSet::MakeShared(QStringLiteral("Files"), QVUUIDString());
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    const auto named = [&](QVariantMap action)
    {
        action.insert("Name", clip->GetUID());
        action.insert("RedundandDisplayName", "Files");
        return action;
    };
    QFile picture(TestSupport::Fixture(QStringLiteral("Engine/ReadWrite/picture.png")));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("picture.png"), picture.readAll()));

    EXPECT_EQ(Run(named({{"MacroActionType", "ReadFile"},
                         {"Destination", "NamedClipboard"},
                         {"Source", AtInReadWriteFile("picture.png")}})),
              QString());
    ASSERT_TRUE(clip->GetClipboardDataSet()->Image());
    const struct
    {
        const char* format;
        QByteArray magic;
    } images[] = {
        {"PNG", "\x89PNG"}, {"TIFF", "II*"}, {"JPEG", "\xFF\xD8\xFF"}, {"BMP", "BM"}, {"GIF", "GIF8"}};
    for (const auto& image : images)
    {
        SCOPED_TRACE(image.format);
        const QString path = AtInReadWriteFile(QStringLiteral("out.%1").arg(QLatin1String(image.format)));
        EXPECT_EQ(Run(named(WriteAction(
                      {{"Source", "NamedClipboard"}, {"Format2", image.format}, {"Destination", path}}))),
                  QString());
        const QByteArray written = ContentsInReadWriteFile(path);
        EXPECT_TRUE(written.startsWith(image.magic) || (image.magic == "II*" && written.startsWith("MM\0*")))
            << written.left(8).toHex().toStdString();
    }
    // An image in styled text goes into an RTFD package as an attachment file beside the text.
    QVStyledText withImage = QVStyledText::FromPlain(QStringLiteral("see "));
    withImage.qvr_appendImage(*clip->GetClipboardDataSet()->Image());
    EXPECT_EQ(Run(WriteAction({{"Source", "StyledText"},
                               {"Text", withImage.String()},
                               {"StyledText", withImage.qvr_RTFDData()},
                               {"Format2", "RTFD"},
                               {"Destination", AtInReadWriteFile("pic.rtfd")}})),
              QString());
    const QStringList package = QDir(AtInReadWriteFile("pic.rtfd")).entryList(QDir::Files);
    EXPECT_EQ(package.size(), 2) << package.join(u',').toStdString();
    EXPECT_TRUE(package.contains("TXT.rtf")) << package.join(u',').toStdString();
    EXPECT_TRUE(ContentsInReadWriteFile(AtInReadWriteFile("pic.rtfd/TXT.rtf")).contains("see"))
        << ContentsInReadWriteFile(AtInReadWriteFile("pic.rtfd/TXT.rtf")).toStdString();
    // Read back, the package gives the text with its picture.
    EXPECT_EQ(Run(named({{"MacroActionType", "ReadFile"},
                         {"Destination", "NamedClipboard"},
                         {"Source", AtInReadWriteFile("pic.rtfd")}})),
              QString());
    const std::optional<QVStyledText> readBack = clip->GetClipboardDataSet()->AttributedString(true);
    ASSERT_TRUE(readBack);
    EXPECT_TRUE(readBack->String().startsWith(u"see ")) << readBack->String().toStdString();
    ASSERT_EQ(readBack->Length(), 5);
    EXPECT_EQ(readBack->String()[4], QChar(kQVAttachmentCharacter));
    const auto& attachment = readBack->AttributesAt(4).attachment;
    ASSERT_TRUE(attachment && attachment->image);
    EXPECT_EQ(attachment->image->PixelSize(), QSize(30, 10));

    // Styled text in, RTF out; and the same clipboard as an image it does not hold.
    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("styled.rtf"), "{\\rtf1\\ansi {\\i slanted} text}"));
    EXPECT_EQ(Run(named({{"MacroActionType", "ReadFile"},
                         {"Destination", "NamedClipboard"},
                         {"Source", AtInReadWriteFile("styled.rtf")}})),
              QString());
    EXPECT_EQ(clip->GetClipboardDataSet()->PlainText(), u"slanted text");
    EXPECT_EQ(
        Run(named(WriteAction(
            {{"Source", "NamedClipboard"}, {"Format2", "RTF"}, {"Destination", AtInReadWriteFile("styled-out.rtf")}}))),
        QString());
    EXPECT_TRUE(ContentsInReadWriteFile(AtInReadWriteFile("styled-out.rtf")).contains("\\i"))
        << ContentsInReadWriteFile(AtInReadWriteFile("styled-out.rtf")).toStdString();
    EXPECT_EQ(Run(named(WriteAction(
                  {{"Source", "NamedClipboard"}, {"Format2", "PNG"}, {"Destination", AtInReadWriteFile("none.png")}}))),
              "Write File action failed to read source image");
    EXPECT_EQ(
        Run(named(
            {{"MacroActionType", "ReadFile"}, {"Destination", "NamedClipboard"}, {"Source", AtInReadWriteFile("missing")}})),
        "Read File action failed to read file " + AtInReadWriteFile("missing"));
    CSClipboardDomain::Stop();
}

// A file over the engine's bound is refused by its size, with the size in the failure, before
// any of it is read: a 2 GB sparse file under the default bound, and a small one under a bound
// the user set.
TEST_F(ReadWriteFileRun, ReadFileRefusesFilesOverItsBoundNamingTheSize)
{
    const QString huge = AtInReadWriteFile("huge.txt");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(2) * 1000 * 1000 * 1000));
    }
    const QString failure = Run(ReadAction(huge));
    EXPECT_TRUE(failure.startsWith("Read File action failed to read text file with error the file is 2.0 GB "
                                   "(2000000000 bytes), larger than the 67 MB that Read File reads"))
        << failure.toStdString();
    const QString toClipboard = Run({{"MacroActionType", "ReadFile"}, {"Destination", "Clipboard"}, {"Source", huge}});
    EXPECT_TRUE(toClipboard.startsWith("Read File action failed to read file " + huge + " (the file is 2.0 GB"))
        << toClipboard.toStdString();

    ASSERT_TRUE(TestSupport::WriteFile(AtInReadWriteFile("small.txt"), QByteArray(2000, 'a')));
    QVPreferences::Set(QVPreferences::kReadFileMaximumSizeID, qint64(1999));
    const QString bounded = Run(ReadAction(AtInReadWriteFile("small.txt")));
    QVPreferences::Set(QVPreferences::kReadFileMaximumSizeID, qint64(2000));
    EXPECT_EQ(Run(ReadAction(AtInReadWriteFile("small.txt"))), QString());
    QVPreferences::Remove(QVPreferences::kReadFileMaximumSizeID);
    EXPECT_TRUE(bounded.contains("the file is 2.0 KB (2000 bytes), larger than the 2.0 KB")) << bounded.toStdString();
    EXPECT_EQ(VariableInReadWriteFile("Read"), QString(2000, u'a'));
}

// Replacing a file writes the new one beside it first, then moves the old one to the Trash and
// renames the new one into place: when the new contents cannot be made, the old file stays.
TEST_F(ReadWriteFileRun, ReplacingKeepsTheOldFileUntilTheNewOneIsComplete)
{
    const QString path = AtInReadWriteFile("keep.txt");
    ASSERT_TRUE(TestSupport::WriteFile(path, "old"));
    const QString failure = Run(WriteAction({{"Destination", path}, {"Format2", "OpenDocument"}}));
    EXPECT_TRUE(failure.startsWith("Write File failed to get file wrapper")) << failure.toStdString();
    EXPECT_EQ(ContentsInReadWriteFile(path), "old");
    EXPECT_FALSE(ExistsInReadWriteFile(TrashedFile("keep.txt")));

    EXPECT_EQ(Run(WriteAction({{"Destination", path}, {"Text", "new"}})), QString());
    EXPECT_EQ(ContentsInReadWriteFile(path), "new");
    EXPECT_EQ(ContentsInReadWriteFile(TrashedFile("keep.txt")), "old");
    EXPECT_EQ(QDir(AtInReadWriteFile(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")})
        << "no temporary file is left";
}

} // namespace ReadWriteFileTests

// OCR Image: its keys, and runs through the real executor with a stand-in for the recognition
// program that reports how it was called, so that the arguments, the environment, the picture
// file, the output rules, downloads of language data, typing and aborts are seen from outside.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Actions/Images/AOCRImage.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "DesktopTestSupport.h"
#include "Defines/QVPreferences.h"
#include "LoopbackDataServer.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/TesseractDownload.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/TesseractFile.h"
#include "Platform/InputEventSink.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/RecordingInputEventSink.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

using Platform::SimulatedDesktop;

namespace
{
QVariantMap OCR(const QString& language, QVariantMap extra = {})
{
    ActionImageSource source;
    source.SetImage(ScreenPiece(0, 0, 12, 8));
    QVariantMap dictionary{{"MacroActionType", "OCRImage"}, {"Language", language},
                           {"DisplayKind", "Variable"},      {"Variable", "Read"}};
    source.SaveToDictionary(dictionary);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        dictionary.insert(it.key(), it.value());
    return dictionary;
}
} // namespace

TEST(OCRImageKeys, LanguageAndDisplayDefaultsAndTheKeysWritten)
{
    const auto fresh = HBaseAction::CreateActionOfType(HActionType::OCRImage);
    const QVariantMap saved = fresh->CopyToPropertyList(false);
    EXPECT_EQ(saved.value("Language"), "Apple Text Recognition");
    EXPECT_EQ(saved.value("DisplayKind"), "Variable");
    EXPECT_EQ(saved.value("Variable"), "VarName");
    EXPECT_EQ(saved.value("ImageSource"), "SystemClipboard");
    EXPECT_FALSE(saved.contains("SaveToPath"));

    const struct
    {
        const char* name;
        QVariantMap keys;
        QString language;
        DisplayResultsKind kind;
    } cases[] = {
        {"no language, no kind", {}, "Apple Text Recognition", kDisplayResultsVariable},
        {"a number, an unknown kind", {{"Language", qint64(3)}, {"DisplayKind", "Sideways"}}, "Apple Text Recognition",
         kDisplayResultsVariable},
        {"bare name, typing", {{"Language", "eng"}, {"DisplayKind", "Typing"}}, "eng", kDisplayResultsTyping},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = c.keys;
        dictionary.insert("MacroActionType", "OCRImage");
        const auto action = HBaseAction::CreateFromPropertyList(dictionary);
        const auto* ocr = dynamic_cast<const AOCRImage*>(action.get());
        ASSERT_NE(ocr, nullptr);
        EXPECT_EQ(ocr->GetLanguage(), c.language);
        EXPECT_EQ(ocr->GetDisplayKind(), c.kind);
    }
    // File results keep their path; Variable is written only for the variable kinds.
    const auto file =
        HBaseAction::CreateFromPropertyList(QVariantMap{{"MacroActionType", "OCRImage"}, {"DisplayKind", "File"},
                                                        {"SaveToPath", "/tmp/out.txt"}, {"Variable", "Kept"}});
    const QVariantMap fileSaved = file->CopyToPropertyList(false);
    EXPECT_EQ(fileSaved.value("SaveToPath"), "/tmp/out.txt");
    EXPECT_FALSE(fileSaved.contains("Variable"));
}

class OCRImageActions : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        TesseractDownload::ResetForTesting();
        QDir(TesseractFile::DataFolder()).removeRecursively();
        QDir().mkpath(TesseractFile::DataFolder() + "/Languages");
        QDir().mkpath(TesseractFile::DataFolder() + "/Scripts");
        WriteData("Languages/eng", "english data");
        mCalls = TestSupport::TestRoot() + "/reader-calls";
        QFile::remove(mCalls);
    }
    void TearDown() override
    {
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return TesseractDownload::IsIdle(); }, 20));
        TesseractDownload::ResetForTesting();
        QVPreferences::Set(QVPreferences::kTesseractDataURLID, QString());
        AOCRImageExecutionInfo::SetRecognitionProgram(QString());
        VariableActionFixture::TearDown();
    }

    static void WriteData(const QString& subpath, const QByteArray& bytes)
    {
        QFile file(TesseractFile::DataFolder() + "/" + subpath + ".traineddata");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A reader that notes its arguments, the thread limit, whether it saw macro variables, the
    // picture's first bytes and the modes of the picture and its folder, then runs `tail`.
    void Reader(const QByteArray& tail)
    {
        const QString path = TestSupport::TestRoot() + "/fake-reader";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n"
                   "{ echo \"$*\"; echo \"threads=$OMP_THREAD_LIMIT vars=$(env | grep -c '^QVVAR_')\";"
                   " head -c 4 \"$1\" | od -An -c | tr -d ' '; stat -c %a \"$1\" \"$(dirname \"$1\")\"; } >> '" +
                   mCalls.toUtf8() + "'\n" + tail);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        AOCRImageExecutionInfo::SetRecognitionProgram(path);
    }
    QStringList Calls() const
    {
        QString text = QString::fromUtf8(TestSupport::ReadFile(mCalls));
        return text.split('\n', Qt::SkipEmptyParts);
    }

    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    ScopedDesktop mInstalled{mDesktop};
    QString mCalls;
};

TEST_F(OCRImageActions, RunsTheProgramOnAPrivateTIFFWithTheLanguageData)
{
    Reader("printf 'first line  \\n\\n  second\\n\\f'\n");
    Put("Secret", "not for the reader");
    const QString data = TesseractFile::DataFolder();
    WriteData("Scripts/Latin", "latin data");
    const struct
    {
        const char* language;
        QString arguments;
        QString text;
    } cases[] = {
        {"Languages/eng", "stdout --tessdata-dir " + data + "/Languages -l eng", "first line  \n\n  second\n\f"},
        // A bare name is the English file; the system recogniser reads the installed data
        // and gives every line with text, each followed by a line feed.
        {"fra", "stdout --tessdata-dir " + data + "/Languages -l eng", "first line  \n\n  second\n\f"},
        {"Scripts/Latin", "stdout --tessdata-dir " + data + "/Scripts -l Latin", "first line  \n\n  second\n\f"},
        {"Apple Text Recognition", "stdout -l eng", "first line\nsecond\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        QFile::remove(mCalls);
        EXPECT_EQ(RunAction(OCR(c.language)), std::nullopt);
        EXPECT_EQ(Get("Read"), c.text);
        const QStringList calls = Calls();
        ASSERT_EQ(calls.size(), 5) << calls.join('\n').toStdString();
        const QString image = calls[0].section(' ', 0, 0);
        EXPECT_TRUE(QFileInfo(image).fileName().startsWith("OCRImage-")) << image.toStdString();
        EXPECT_TRUE(image.endsWith(".tiff"));
        EXPECT_EQ(calls[0].section(' ', 1), c.arguments);
        EXPECT_EQ(calls[1], "threads=1 vars=0");
        EXPECT_TRUE(calls[2] == "II*\\0" || calls[2] == "MM\\0*") << calls[2].toStdString();
        EXPECT_EQ(calls[3], "600") << "the picture";
        EXPECT_EQ(calls[4], "700") << "its folder";
        // The picture goes with the run; its folder is the process's, kept for the next file.
        EXPECT_FALSE(QFileInfo::exists(image));
    }
}

TEST_F(OCRImageActions, StandardOutputElseStandardErrorAndTheWarningsLogged)
{
    const struct
    {
        const char* name;
        QByteArray tail;
        QString text;
        bool logged;
    } cases[] = {
        {"error only", "printf x >&2\n", "x", true},
        {"the resolution warning", "printf 'text' ; printf 'Warning: Invalid resolution 0 dpi. Using 70 instead.\\n' >&2\n",
         "text", false},
        {"status not looked at", "printf 'read anyway'\nexit 3\n", "read anyway", false},
        {"nothing at all", "exit 0\n", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reader(c.tail);
        Put("Read", "before");
        ScopedLogPreferences log({});
        EXPECT_EQ(RunAction(OCR("eng")), std::nullopt);
        EXPECT_EQ(Get("Read"), c.text);
        EXPECT_EQ(log.Lines().filter("OCR Issue: ").size(), c.logged ? 1 : 0) << log.Lines().join('\n').toStdString();
        if (c.logged)
        {
            EXPECT_FALSE(log.Lines().filter("OCR Issue: x").isEmpty());
        }
    }
}

TEST_F(OCRImageActions, FailuresSayWhyAndRunNothing)
{
    Reader("echo never\n");
    ActionImageSource file;
    file.SetType(ActionImageSourceType::File);
    file.SetPath(TestSupport::TestRoot() + "/not-a-picture.txt");
    {
        QFile text(file.GetPath());
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("plain text");
    }
    QVariantMap textFile = OCR("eng");
    file.SaveToDictionary(textFile);
    QVariantMap noFile = OCR("eng");
    file.SetPath("/nonexistent/picture.png");
    file.SaveToDictionary(noFile);
    const struct
    {
        const char* name;
        QVariantMap action;
        QString failure;
    } cases[] = {
        {"no picture", noFile, "OCR Image cannot get target"},
        {"a file that is no picture", textFile, "OCR Image cannot get target"},
        {"a path through the language", OCR("Languages/../../x"), "Language not available"},
        {"an unknown category", OCR("Other/eng"), "Language not available"},
        {"an option as the name", OCR("Languages/-psm"), "Language not available"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("Read", "before");
        EXPECT_EQ(RunAction(c.action), c.failure);
        EXPECT_EQ(Get("Read"), "before");
    }
    EXPECT_TRUE(Calls().isEmpty());

    // A clipboard picture whose header asks for 60000×60000 pixels: refused before anything is
    // allocated.
    QByteArray bomb("BM");
    const auto le32 = [&bomb](quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bomb.append(char((value >> (8 * i)) & 0xFF));
    };
    for (const quint32 value : {54u + 64u, 0u, 54u, 40u, 60000u, 60000u})
        le32(value);
    bomb.append("\x01\x00\x20\x00", 4);
    for (int i = 0; i < 6; ++i)
        le32(0);
    bomb.append(QByteArray(64, '\x7f'));
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    CSClipboardDomain::Start();
    auto set = std::make_shared<XClipboardDataSet>();
    set->InsertClipData(ClipboardType::kTIFF, bomb);
    set->CompleteInitialization();
    ASSERT_TRUE(ClipboardTarget().WriteClipboardDataSet(set));
    EXPECT_EQ(RunAction(OCR("eng", {{"ImageSource", "SystemClipboard"}})), "OCR Image cannot get target image");
    CSClipboardDomain::Stop();
    Platform::XPasteboard::Install(nullptr);
    EXPECT_TRUE(Calls().isEmpty());

    AOCRImageExecutionInfo::SetRecognitionProgram("/nonexistent/tesseract");
    EXPECT_EQ(RunAction(OCR("eng")), "Text recognition is not available on this system");
}

TEST_F(OCRImageActions, AMissingLanguageIsDownloadedThenRead)
{
    Reader("echo \"read with $6\"\n");
    TestSupport::DataServer server;
    const QByteArray german = QByteArray("German trained data ").repeated(50);
    server.Serve("/ocr/tesseract-data/index.txt.gz",
                 TestSupport::Gzip("Languages\n" + QByteArray::number(german.size()) + ':' +
                                   TestSupport::MD5(german).toLatin1() + ":1:ab:deu.traineddata:German\n"));
    server.Serve("/ocr/tesseract-data/Languages/deu.traineddata.gz", TestSupport::Gzip(german));
    QVPreferences::Set(QVPreferences::kTesseractDataURLID, server.Base());

    EXPECT_EQ(RunAction(OCR("Languages/deu")), std::nullopt);
    EXPECT_EQ(Get("Read"), "read with deu\n");
    EXPECT_EQ(server.Requests("/ocr/tesseract-data/Languages/deu.traineddata.gz"), 1);
}

TEST_F(OCRImageActions, APlaceholderRemovedWhileWaitingIsNotAvailable)
{
    Reader("echo never\n");
    WriteData("Languages/ita", QByteArray());
    Put("Read", "before");
    ScopedLogPreferences logs({});
    auto list = std::make_shared<HActionList>();
    QVariantMap stored = OCR("Languages/ita");
    stored.insert("ActionUID", kActionUID);
    list->AppendAction(Load(stored));
    Run(list);
    // Still waiting after many ticks while the empty file is there.
    Ticks(50);
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    QFile::remove(TesseractFile::DataFolder() + "/Languages/ita.traineddata");
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    EXPECT_EQ(FailureLogged(), "Language not available");
    EXPECT_EQ(Get("Read"), "before");
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(OCRImageActions, TypingEndsTheActionOnlyWhenTheTextIsTyped)
{
    Reader("printf 'ab'\n");
    auto sink = std::make_shared<Platform::RecordingInputEventSink>();
    Platform::InputEventSink::Install(sink);
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load(OCR("eng", {{"DisplayKind", "Typing"}})));
    list->AppendAction(Load({{"MacroActionType", "SetVariableToText"}, {"Variable", "After"}, {"Text", "done"}}));
    Put("After", "no");
    Run(list);
    // The keys that had gone out when the next action ran.
    std::optional<size_t> typedWhenNext;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            if (!typedWhenNext && Get("After") == "done")
                typedWhenNext = sink->Events().size();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    Platform::InputEventSink::Install(nullptr);
    ASSERT_TRUE(typedWhenNext.has_value());
    // a and b, down and up each, all before the next action.
    EXPECT_GE(*typedWhenNext, 4u);
    EXPECT_EQ(*typedWhenNext, sink->Events().size());
}

TEST_F(OCRImageActions, AnAbortStopsTheProgramAndRemovesThePicture)
{
    Reader("exec sleep 300\n");
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load(OCR("eng")));
    const QUuid tracking = QUuid::createUuid();
    Run(list, tracking);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            return Calls().size() >= 5;
        },
        10));
    const QString image = Calls()[0].section(' ', 0, 0);
    EXPECT_TRUE(QFileInfo::exists(image));
    HExecuteActionListManager::CancelExecution(tracking);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    EXPECT_FALSE(QFileInfo::exists(image));
}

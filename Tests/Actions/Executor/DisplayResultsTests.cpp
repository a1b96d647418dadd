// What actions do with their text and image results: the stored choice, and each kind's
// disposal of a text or an image.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "Actions/Executor/DisplayResults.h"
#include "Defines/QVUserNotifications.h"
#include "Defines/VariableInstanceInformation.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "MFramework/InsertText.h"
#include "MFramework/RemoteControlFixture.h"
#include "MFramework/XClipboardDataSet.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariantMap Saved(const DisplayResults::Data& data)
{
    QVariantMap dictionary;
    data.SaveToDictionary(dictionary);
    return dictionary;
}

QVImage RedSquare()
{
    QByteArray bgra;
    for (int i = 0; i < 4 * 4; ++i)
        bgra.append("\x00\x00\xff\xff", 4);
    return *QVImage::FromBGRA(4, 4, bgra);
}
} // namespace

TEST(DisplayResultsData, KindsLoadByExactNameAndSaveOnlyTheirKeys)
{
    const struct
    {
        QVariantMap stored;
        DisplayResultsKind kind;
        QString variable;
        QString path;
        QStringList savedKeys;
    } cases[] = {
        {{{"DisplayKind", "Briefly"}}, kDisplayResultsBriefly, "VarName", "", {"DisplayKind"}},
        {{{"DisplayKind", "briefly"}}, kDisplayResultsLarge, "VarName", "", {"DisplayKind"}},
        {{{"DisplayKind", "Sideways"}}, kDisplayResultsLarge, "VarName", "", {"DisplayKind"}},
        {{{"DisplayKind", qint64(2)}}, kDisplayResultsLarge, "VarName", "", {"DisplayKind"}},
        {{{"DisplayKind", "Window"}, {"Variable", "Kept"}, {"SaveToPath", "/tmp/x"}},
         kDisplayResultsWindow, "Kept", "/tmp/x", {"DisplayKind"}},
        {{{"DisplayKind", "AppendVar"}, {"Variable", "Log"}}, kDisplayResultsAppendVar, "Log", "",
         {"DisplayKind", "Variable"}},
        {{{"DisplayKind", "Variable"}, {"Variable", 7}}, kDisplayResultsVariable, "VarName", "",
         {"DisplayKind", "Variable"}},
        {{{"DisplayKind", "File"}, {"SaveToPath", "~/out.txt"}}, kDisplayResultsFile, "VarName", "~/out.txt",
         {"DisplayKind", "SaveToPath"}},
        {{{"DisplayKind", "Clipboard"}, {"ClipboardTargetUseTriggerClipboard", true}}, kDisplayResultsClipboard,
         "VarName", "", {"ClipboardTargetUseTriggerClipboard", "DisplayKind"}},
        {{{"DisplayKind", "Asynchronously"}}, kDisplayResultsAsynchronously, "VarName", "", {"DisplayKind"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        DisplayResults::Data data(kDisplayResultsLarge);
        data.InitializeFromDictionary(c.stored);
        EXPECT_EQ(data.GetKind(), c.kind);
        EXPECT_EQ(data.GetVariable(), c.variable);
        EXPECT_EQ(data.GetSaveToPath(), c.path);
        QStringList keys = Saved(data).keys();
        keys.sort();
        EXPECT_EQ(keys, c.savedKeys);
        // What is saved loads back the same.
        DisplayResults::Data again(kDisplayResultsNone);
        again.InitializeFromDictionary(Saved(data));
        EXPECT_EQ(again.GetKind(), data.GetKind());
        EXPECT_EQ(again.GetClipboardTarget(), data.GetClipboardTarget());
    }
    // The clipboard's keys are read only for the Clipboard kind.
    DisplayResults::Data file;
    file.InitializeFromDictionary({{"DisplayKind", "File"}, {"ClipboardTargetUseTriggerClipboard", true}});
    EXPECT_EQ(file.GetClipboardTarget().GetKind(), ClipboardTarget::kSystemClipboard);
}

TEST(DisplayResultsData, CopiesKeepTheirOwnDestinations)
{
    DisplayResults::Data original;
    original.InitializeFromDictionary({{"DisplayKind", "File"}, {"SaveToPath", "/tmp/a"}});
    DisplayResults::Data copy(original);
    EXPECT_TRUE(copy == original);
    copy.SetSaveToPath(QStringLiteral("/tmp/b"));
    copy.SetClipboardTarget(ClipboardTarget(ClipboardTarget::kTriggerClipboard));
    EXPECT_EQ(original.GetSaveToPath(), "/tmp/a");
    EXPECT_EQ(original.GetClipboardTarget().GetKind(), ClipboardTarget::kSystemClipboard);
    EXPECT_FALSE(copy == original);

    // Assigned over, and a reload that names no file forgets the one before.
    copy = original;
    EXPECT_TRUE(copy == original);
    original.InitializeFromDictionary({{"DisplayKind", "Window"}});
    EXPECT_EQ(original.GetSaveToPath(), QString());
    EXPECT_EQ(copy.GetSaveToPath(), "/tmp/a");
}

class DisplayText : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        QVUserNotifications::SetPresenterHook([this](QVUserNotificationKind, const QString& title, const QString& text)
                                              { mShown << title + QStringLiteral(": ") + text; });
        mFolder = TestSupport::TestRoot() + QStringLiteral("/results");
        QDir(mFolder).removeRecursively();
        QDir().mkpath(mFolder + QStringLiteral("/folder"));
    }
    void TearDown() override
    {
        QVUserNotifications::SetPresenterHook({});
        FreshVariableStoreTest::TearDown();
    }
    QString Dispose(DisplayResultsKind kind, const QString& text, const QString& path = QString())
    {
        QString error = QStringLiteral("stale");
        const std::unique_ptr<InsertText> job =
            DisplayResults::Display(kind, QUuid(), VariableInstanceInformation(), QStringLiteral("Result"),
                                    ClipboardTarget(), path, QStringLiteral("Title"), text, &error);
        EXPECT_FALSE(job);
        return error;
    }
    QString Variable()
    {
        return QVVariables::GetConcealPassword(VariableInstanceInformation(), QStringLiteral("Result"));
    }

    QStringList mShown;
    QString mFolder;
};

TEST_F(DisplayText, EachKindPutsTheTextWhereItSays)
{
    ScopedLogPreferences log({});
    EXPECT_EQ(Dispose(kDisplayResultsVariable, QStringLiteral("one")), QString());
    EXPECT_EQ(Variable(), QStringLiteral("one"));
    EXPECT_EQ(Dispose(kDisplayResultsAppendVar, QStringLiteral(" two")), QString());
    EXPECT_EQ(Variable(), QStringLiteral("one two"));

    EXPECT_EQ(Dispose(kDisplayResultsClipboard, QStringLiteral("on the clipboard")), QString());
    EXPECT_EQ(ClipboardTarget().GetClipboardDataSet()->PlainText(), QStringLiteral("on the clipboard"));

    EXPECT_EQ(Dispose(kDisplayResultsBriefly, QStringLiteral("briefly")), QString());
    EXPECT_EQ(mShown, QStringList{QStringLiteral("Title: briefly")});

    // No program here has result windows: refused, logged, and no failure of the action.
    EXPECT_EQ(Dispose(kDisplayResultsWindow, QStringLiteral("w")), QString());
    EXPECT_EQ(Dispose(kDisplayResultsLarge, QStringLiteral("L")), QString());
    EXPECT_EQ(Dispose(kDisplayResultsNone, QStringLiteral("n")), QString());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("is not available on this system")).size(), 2);

    EXPECT_EQ(Dispose(kDisplayResultsAsynchronously, QStringLiteral("a")), QString());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: false,")).size(), 1);
    EXPECT_EQ(Variable(), QStringLiteral("one two"));
}

TEST_F(DisplayText, FilesAreReplacedWholeInUTF8AndNeverOverAFolder)
{
    const QString file = mFolder + QStringLiteral("/out.txt");
    ASSERT_TRUE(TestSupport::WriteFile(file, "a much longer earlier text"));
    const QString link = mFolder + QStringLiteral("/link");
    ASSERT_EQ(symlink(file.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const struct
    {
        QString path;
        QString error;
        QString readBack;
        QByteArray expected;
    } cases[] = {
        {file, {}, file, "Grüße\n"},
        {QStringLiteral("/dev/null"), QStringLiteral("Failed because destination exists and is not a file “/dev/null”"), {}, {}},
        {mFolder + QStringLiteral("/new.txt"), {}, mFolder + QStringLiteral("/new.txt"), "Grüße\n"},
        {mFolder + QStringLiteral("/folder"),
         QStringLiteral("Failed because destination exists and is not a file “") + mFolder + QStringLiteral("/folder”"),
         {}, {}},
        // A link to a file writes the file it points to.
        {link, {}, file, "Grüße\n"},
        {mFolder + QStringLiteral("/missing/out.txt"), QStringLiteral("Failed failed to write file “") + mFolder +
                                                          QStringLiteral("/missing/out.txt” with error "),
         {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        const QString error = Dispose(kDisplayResultsFile, QStringLiteral("Grüße\n"), c.path);
        if (c.error.endsWith(QStringLiteral("with error ")))
        {
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        }
        else
        {
            EXPECT_EQ(error, c.error);
        }
        if (!c.readBack.isEmpty())
        {
            EXPECT_EQ(TestSupport::ReadFile(c.readBack), c.expected);
        }
    }
    EXPECT_TRUE(QFileInfo(mFolder + QStringLiteral("/folder")).isDir());
}

TEST_F(DisplayText, ImagesGoOnlyToClipboardsAndFilesOfKnownFormats)
{
    const struct
    {
        DisplayResultsKind kind;
        const char* name;
        QString error;
        QByteArray magic; // the start of the file written; empty for none
    } cases[] = {
        {kDisplayResultsFile, "shot.png", {}, "\x89PNG"},
        {kDisplayResultsFile, "shot.JPG", {}, "\xff\xd8\xff"},
        {kDisplayResultsFile, "shot.tif", {}, "II*"},
        {kDisplayResultsFile, "shot.bmp", {}, "BM"},
        {kDisplayResultsFile, "shot.GIF", {}, "GIF8"},
        {kDisplayResultsFile, "shot.webp", QStringLiteral("Failed to save image with unknown format extension “webp”"), {}},
        {kDisplayResultsFile, "folder",
         QStringLiteral("Failed because destination exists and is not a file “%1/folder”"), {}},
        {kDisplayResultsVariable, "unused.png", {}, {}},
        {kDisplayResultsClipboard, "unused.png", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogPreferences log({});
        const QString path = mFolder + u'/' + QString::fromUtf8(c.name);
        DisplayResults::Data data;
        data.SetKind(c.kind);
        data.SetSaveToPath(path);
        QString error = QStringLiteral("stale");
        data.DisplayResults(RedSquare(), &error);
        EXPECT_EQ(error, c.error.contains(QStringLiteral("%1")) ? c.error.arg(mFolder) : c.error);
        if (!c.magic.isEmpty())
        {
            EXPECT_TRUE(TestSupport::ReadFile(path).startsWith(c.magic));
        }
        if (c.kind == kDisplayResultsVariable)
        {
            EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: KindCouldBeImage()")).size(), 1);
        }
        if (c.kind == kDisplayResultsClipboard)
        {
            EXPECT_TRUE(ClipboardTarget().GetClipboardDataSet()->HasImage());
        }
    }
}

class DisplayTyping : public RemoteControlTest
{
};

TEST_F(DisplayTyping, TypingAndPastingReturnTheStartedJob)
{
    QString error;
    std::unique_ptr<InsertText> job =
        DisplayResults::Display(kDisplayResultsTyping, mGroup, VariableInstanceInformation(), QString(),
                                ClipboardTarget(), QString(), QStringLiteral("Title"), QStringLiteral("ab"), &error);
    ASSERT_TRUE(job);
    EXPECT_TRUE(error.isEmpty());
    // Started already: the caller only polls it, and the keys arrive.
    ASSERT_TRUE(Drive([&] { return job->IsActionCompleted(); }));
    EXPECT_GE(Take().size(), 4);

    job = DisplayResults::Display(kDisplayResultsPasting, mGroup, VariableInstanceInformation(), QString(),
                                  ClipboardTarget(), QString(), QStringLiteral("Title"), QStringLiteral("pasted"), &error);
    ASSERT_TRUE(job);
    ASSERT_TRUE(Drive([&] { return job->IsActionCompleted(); }));
    EXPECT_EQ(ClipboardTarget().GetClipboardDataSet()->PlainText(), QStringLiteral("pasted"));
}

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "OutsidePrograms.h"
#include "Platform/MemoryPasteboard.h"
#include "StatusItem/StatusMenu.h"
#include "TestSupport.h"
#include "Utility/Files/ChunkedFileRead.h"

using TestSupport::OutsideProgram;

using namespace Platform;

namespace ClipboardHistoryFileTests
{

// Each test starts from an empty history on a clipboard in memory, with saving on.
class ClipboardHistoryFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        XPasteboard::Install(std::make_shared<MemoryPasteboard>());
        XClipboardHistory::Sync();
        XClipboardHistory::ResetForTesting();
        QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kSaveClipboardHistoryID);
        QVPreferences::Remove(QVPreferences::kMaxClipboardHistoryID);
        QVPreferences::Remove(QVPreferences::kWebServerReplaceCurrentClipboardID);
        QFile::remove(XClipboardHistory::HistoryFilePath());
        XClipboardHistory::ResetForTesting();
        XPasteboard::Install(nullptr);
    }

    static std::shared_ptr<XClipboardDataSet> Place(const QString& text, bool concealed = false)
    {
        auto set = XClipboardDataSet::MakeShared(text);
        set->SetConcealed(concealed);
        XClipboardHistory::PlaceInClipboard(set, false);
        return set;
    }
    static QStringList Texts()
    {
        QStringList texts;
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            texts << XClipboardHistory::Get(i)->PlainText().value_or(QString());
        return texts;
    }
    static void Reload()
    {
        XClipboardHistory::ResetForTesting();
        XClipboardHistory::Load();
    }
    // One clipboard's flavour array, as an element of what is received.
    static QVariant Flavours(const QString& text)
    {
        return XClipboardDataSet::MakeShared(text)->GetJustFlavoursPropertyList();
    }
};

std::vector<uint32_t> Tags(const QString& path)
{
    std::vector<uint32_t> tags;
    ChunkedFileRead reader(path);
    while (!reader.Error())
    {
        tags.push_back(reader.GetTag());
        if (reader.GetTag() == 1)
            break;
        reader.ReadData();
    }
    return tags;
}

TEST_F(ClipboardHistoryFileTest, SavingOffDeletesTheFile)
{
    Place(QStringLiteral("saved"));
    XClipboardHistory::Save();
    ASSERT_TRUE(QFile::exists(XClipboardHistory::HistoryFilePath()));
    EXPECT_EQ(QFile::permissions(XClipboardHistory::HistoryFilePath()) & 0x0077, 0);
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, false);
    XClipboardHistory::Save();
    EXPECT_FALSE(QFile::exists(XClipboardHistory::HistoryFilePath()));
}

TEST_F(ClipboardHistoryFileTest, EntriesComeBackWithTheirMarksButNotOrdinaryConcealedOnes)
{
    const auto waiting = Place(QStringLiteral("waiting"));
    XClipboardHistory::Send(waiting, QStringLiteral("Desk"));
    Place(QStringLiteral("password"), true);
    const auto kept = Place(QStringLiteral("kept password"), true);
    XClipboardHistory::SetFavorite(kept, true);
    const auto favourite = Place(QStringLiteral("favourite"));
    XClipboardHistory::SetFavorite(favourite, true);
    XClipboardHistory::ReceiveClipboards(QVariantList{Flavours(QStringLiteral("received"))});
    ASSERT_EQ(Texts(), (QStringList{"favourite", "received", "kept password", "password", "waiting"}));
    XClipboardHistory::Save();

    // The ordinary concealed clipboard leaves a record without contents or marks.
    const std::vector<uint32_t> tags = Tags(XClipboardHistory::HistoryFilePath());
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 20005u), 5);
    EXPECT_EQ(tags.back(), 1u);

    Reload();
    ASSERT_EQ(Texts(), (QStringList{"favourite", "received", "kept password", "waiting"}));
    EXPECT_TRUE(XClipboardHistory::IsFavorite(0));
    EXPECT_TRUE(XClipboardHistory::IsReceived(1));
    EXPECT_FALSE(XClipboardHistory::IsFavorite(1));
    EXPECT_TRUE(XClipboardHistory::IsFavorite(2));
    // The concealed favourite is still concealed, and still the same clipboard.
    EXPECT_TRUE(XClipboardHistory::Get(2)->IsConcealed());
    EXPECT_EQ(XClipboardHistory::IndexOfClip(kept), 2);
    EXPECT_FALSE(XClipboardHistory::Get(0)->IsConcealed());
    EXPECT_EQ(XClipboardHistory::IsSending(XClipboardHistory::Get(3)), std::set<QString>{QStringLiteral("Desk")});
    EXPECT_FALSE(XClipboardHistory::IsSendingNow(3));
}

TEST_F(ClipboardHistoryFileTest, LoadingKeepsTheNewestWithinTheLimitAndEveryKeptEntry)
{
    for (int i = 198; i >= 0; --i)
    {
        const auto set = Place(QStringLiteral("entry %1").arg(i));
        if (i == 120)
            XClipboardHistory::SetFavorite(set, true);
        if (i == 180)
            XClipboardHistory::Send(set, QStringLiteral("Desk"));
    }
    ASSERT_EQ(XClipboardHistory::Count(), 199);
    XClipboardHistory::Save();
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(50));
    Reload();
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << QStringLiteral("entry %1").arg(i);
    expected << "entry 120" << "entry 180";
    EXPECT_EQ(Texts(), expected);
}

TEST_F(ClipboardHistoryFileTest, ACutFileKeepsWhatWasRead)
{
    Place(QStringLiteral("oldest"));
    Place(QStringLiteral("middle"));
    Place(QStringLiteral("newest of all"));
    XClipboardHistory::Save();
    QFile file(XClipboardHistory::HistoryFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Into the oldest record's contents.
    const qsizetype cut = whole.lastIndexOf("oldest") + 3;
    ASSERT_GT(cut, 3);
    ASSERT_TRUE(file.resize(cut));
    file.close();
    Reload();
    EXPECT_EQ(Texts().mid(0, 2), (QStringList{"newest of all", "middle"}));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Quavrel clipboard history read failed")));
}

// An older history written by another program: a favourite in a dictionary, and a bare flavour
// array.
TEST_F(ClipboardHistoryFileTest, TheOlderPropertyListIsReadWhenThereIsNoFile)
{
    const QString python = QStandardPaths::findExecutable(OutsideProgram("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = XClipboardHistory::HistoryFilePath().replace(QStringLiteral(".qvchunked"), QStringLiteral(".plist"));
    const QString script = QStringLiteral(
        "import plistlib,sys\n"
        "text=lambda t:[{'Key':'public.utf8-plain-text','Data':t.encode()}]\n"
        "root=[{'Favorite':True,'Received':True,'Sent':['Desk'],'Clipboard':text('from a dictionary')},"
        "text('a bare array')]\n"
        "open(sys.argv[1],'wb').write(plistlib.dumps(root,fmt=plistlib.FMT_BINARY))\n");
    ASSERT_EQ(QProcess::execute(python, {QStringLiteral("-c"), script, path}), 0);
    Reload();
    QFile::remove(path);
    ASSERT_EQ(Texts(), (QStringList{"from a dictionary", "a bare array"}));
    EXPECT_TRUE(XClipboardHistory::IsFavorite(0));
    EXPECT_TRUE(XClipboardHistory::IsReceived(0));
    EXPECT_TRUE(XClipboardHistory::IsSent(0));
    EXPECT_FALSE(XClipboardHistory::IsFavorite(1));
}

TEST_F(ClipboardHistoryFileTest, ReceivedClipboardsLandBehindTheCurrentOne)
{
    Place(QStringLiteral("older"));
    const auto current = Place(QStringLiteral("current"));
    XClipboardHistory::ReceiveClipboards(
        {Flavours(QStringLiteral("r1")), Flavours(QStringLiteral("r2")), Flavours(QStringLiteral("older"))});
    EXPECT_EQ(Texts(), (QStringList{"current", "r1", "r2", "older"}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(XClipboardHistory::IsReceived(i)) << i;
    EXPECT_FALSE(XClipboardHistory::IsReceived(0));
    // The status menu is told (through the hook the test main binds, as the engine does).
    EXPECT_TRUE(StatusMenu::HasReceivedClipboard());

    // A copy of the current clipboard only marks it.
    XClipboardHistory::ReceiveClipboards(QVariantList{Flavours(QStringLiteral("current"))});
    EXPECT_EQ(Texts(), (QStringList{"current", "r1", "r2", "older"}));
    EXPECT_TRUE(XClipboardHistory::IsReceived(0));

    // With the history off there is nowhere to put them.
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(0));
    XClipboardHistory::ReceiveClipboards(QVariantList{Flavours(QStringLiteral("lost"))});
    EXPECT_TRUE(TestSupport::LogLines().contains(QStringLiteral("No Clipboard History to Receive Clipboards in to")));
    QVPreferences::Remove(QVPreferences::kMaxClipboardHistoryID);

    // An empty clipboard among them stops the reception after those before it.
    EXPECT_ANY_THROW(XClipboardHistory::ReceiveClipboards(QVariantList{Flavours(QStringLiteral("r3")), QVariantList()}));
    EXPECT_EQ(XClipboardHistory::Get(1)->PlainText(), QStringLiteral("r3"));
}

} // namespace ClipboardHistoryFileTests

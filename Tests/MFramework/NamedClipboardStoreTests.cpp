#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "LogTestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "Utility/Files/AsyncCoallescedWriter.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "Utility/Files/MMD5.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

std::shared_ptr<CSClipboardDataSet> Named(const QString& name, const QString& text, const QString& uid = QString())
{
    return CSClipboardDataSet::MakeShared(name, XClipboardDataSet::MakeShared(text), uid);
}

struct Entry
{
    QString name;
    QString uid;
    QString text;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.name.toStdString() << ", " << e.uid.toStdString() << ", " << e.text.toStdString() << "}";
}

std::vector<Entry> Entries()
{
    std::vector<Entry> entries;
    for (long i = 0; i < CSClipboardDomain::ClipListSize(); ++i)
    {
        const auto clip = CSClipboardDomain::GetClipDataSet(i);
        entries.push_back({clip->GetDisplayName(), clip->GetUID(),
                           clip->GetClipboardDataSet()->PlainText().value_or(QStringLiteral("<none>"))});
    }
    return entries;
}

// The legacy file's form of a clipboard's contents.
QVariantList Flavours(const char* text)
{
    return {QVariantMap{{QStringLiteral("Key"), QStringLiteral("public.utf8-plain-text")},
                        {QStringLiteral("Data"), QByteArray(text)}}};
}

bool LogHas(const QString& text)
{
    for (const QString& line : TestSupport::LogLines())
        if (line.contains(text))
            return true;
    return false;
}

// Waits for every save handed to the store's writer.
void FinishWrites()
{
    AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("CSClipboardDomain"))->syncRead([] {});
}

QByteArray Serialise(const std::vector<std::shared_ptr<CSClipboardDataSet>>& clips)
{
    QByteArray bytes;
    ChunkedFileWrite writer(&bytes);
    for (const auto& clip : clips)
        clip->SaveToChunkedFile(writer);
    writer.Close();
    return bytes;
}

// Records the QV_LoadClipData posts ("From" of each) and the in-process QV_ClipDataChanged.
class NamedClipboardStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        mLoadObserver = BlockNotificationObserver::blockNotificationObserver(
            kQVLoadClipDataNotification,
            [this](const std::optional<QVariantMap>& info)
            { mPosted << (info ? info->value(QStringLiteral("From")).toString() : QStringLiteral("<none>")); });
        XNotificationCenter::AddApplicationInternalObserver(
            this,
            [this](const XNotification& n)
            {
                mChanged << (n.userInfo ? n.userInfo->value(QStringLiteral("From")).toString()
                                        : QStringLiteral("<none>"));
            },
            kQVClipDataChangedNotification);
    }
    void TearDown() override
    {
        CSClipboardDomain::Stop();
        XNotificationCenter::RemoveApplicationInternalObserver(this);
        mLoadObserver.reset();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    QStringList mPosted;
    QStringList mChanged;
    std::shared_ptr<BlockNotificationObserver> mLoadObserver;
};

TEST_F(NamedClipboardStore, FirstStartCreatesSavesAndAnnouncesTheDefault)
{
    CSClipboardDomain::Start();
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("Unnamed Clipboard"));
    EXPECT_EQ(entries[0].text, QStringLiteral("New named clipboard"));
    EXPECT_EQ(entries[0].uid, entries[0].uid.toUpper());
    EXPECT_EQ(entries[0].uid.size(), 36);

    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mPosted.isEmpty(); }));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, QStringList{QStringLiteral("DefaultCreate")});
    // Our own announcement: passed on, not reloaded (a reload would make a new list).
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mChanged.isEmpty(); }));
    EXPECT_EQ(mChanged, QStringList{QStringLiteral("DefaultCreate")});
    EXPECT_EQ(Entries(), entries);

    CSClipboardDomain::Stop();
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 0);
    CSClipboardDomain::Start();
    EXPECT_EQ(Entries(), entries) << "the second start reads the file the first wrote";
}

TEST_F(NamedClipboardStore, TheLegacyFileIsReadInOrderAndNotWritten)
{
    const QVariantList legacy{
        QVariantMap{{QStringLiteral("Name"), QStringLiteral("Zeta")},
                    {QStringLiteral("UID"), QStringLiteral("UID-Z")},
                    {QStringLiteral("Data"), Flavours("zeta text")}},
        QVariantMap{{QStringLiteral("Name"), QStringLiteral("Alpha")},
                    {QStringLiteral("Data"), Flavours("alpha text")}},
    };
    for (const PlistFormat format : {PlistFormat::Binary, PlistFormat::XML})
    {
        SCOPED_TRACE(format == PlistFormat::Binary ? "binary" : "XML");
        ASSERT_TRUE(PlistWriteFile(legacy, CSClipboardDomain::LegacyFilePath(), format).ok());
        CSClipboardDomain::Start();
        const std::vector<Entry> entries = Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], (Entry{QStringLiteral("Zeta"), QStringLiteral("UID-Z"), QStringLiteral("zeta text")}));
        EXPECT_EQ(entries[1].name, QStringLiteral("Alpha"));
        EXPECT_EQ(entries[1].text, QStringLiteral("alpha text"));
        EXPECT_EQ(entries[1].uid.size(), 36) << "a missing UID is made";
        FinishWrites();
        EXPECT_FALSE(QFile::exists(CSClipboardDomain::FilePath()));
        CSClipboardDomain::Stop();
    }
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(mPosted.isEmpty());
}

TEST_F(NamedClipboardStore, ADamagedLegacyFileKeepsWhatCameBeforeTheBadElement)
{
    const struct
    {
        const char* what;
        QVariant root;
        int kept;
        const char* message;
    } cases[] = {
        {"root not an array", QVariantMap{{QStringLiteral("Name"), QStringLiteral("x")}}, 0,
         "array->IsCorrectTypeID()"},
        {"element not a dictionary",
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Good")}}, QStringLiteral("bad"),
                      QVariantMap{{QStringLiteral("Name"), QStringLiteral("Never")}}},
         1, "dictionary && dictionary->IsCorrectTypeID()"},
        {"name not a string",
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Good")}},
                      QVariantMap{{QStringLiteral("Name"), qint64(7)}}},
         1, "dictionary->Get( CFSTR(\"Name\"), newName )"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedLogPreferences logging({});
        ASSERT_TRUE(PlistWriteFile(c.root, CSClipboardDomain::LegacyFilePath()).ok());
        CSClipboardDomain::Start();
        EXPECT_EQ(CSClipboardDomain::ClipListSize(), c.kept);
        if (c.kept)
        {
            EXPECT_EQ(CSClipboardDomain::GetClipDataSet(0)->GetDisplayName(), QStringLiteral("Good"));
        }
        EXPECT_TRUE(LogHas(QStringLiteral("CSClipboardDomain::LoadClipData")));
        EXPECT_TRUE(LogHas(QString::fromUtf8(c.message)));
        CSClipboardDomain::Stop();
    }
}

TEST_F(NamedClipboardStore, SavedClipboardsLoadBackTheSame)
{
    CSClipboardDomain::Start();
    CSClipboardDomain::DeleteClipDataSetAt(0);
    CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("First"), QStringLiteral("one")), QString());
    CSClipboardDomain::InsertClipDataSet(Named(QString(), QStringLiteral("nameless")), QString());
    // The name is the text of a flavour type already in the stream's index.
    CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("public.utf8-plain-text"), QStringLiteral("three")),
                                         QString());
    CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("First"), QString(1000, QLatin1Char('x'))), QString());
    const std::vector<Entry> saved = Entries();
    CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    FinishWrites();

    CSClipboardDomain::LoadClipData();
    EXPECT_EQ(Entries(), saved);

    // The same file through an independent reader of the format.
    QProcess python;
    python.start(QStringLiteral("python3"), {TestSupport::Fixture(QStringLiteral("NamedClipboards/named_clipboards.py")),
                                             QStringLiteral("read"), CSClipboardDomain::FilePath()});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_TRUE(read[QStringLiteral("ended")].toBool());
    const QJsonArray clips = read[QStringLiteral("clipboards")].toArray();
    ASSERT_EQ(clips.size(), qsizetype(saved.size()));
    for (qsizetype i = 0; i < clips.size(); ++i)
    {
        SCOPED_TRACE(i);
        const QJsonObject clip = clips[i].toObject();
        EXPECT_EQ(clip[QStringLiteral("name")].toString(), saved[size_t(i)].name);
        EXPECT_EQ(clip[QStringLiteral("uid")].toString(), saved[size_t(i)].uid);
        EXPECT_EQ(clip[QStringLiteral("flavors")].toObject()[QStringLiteral("public.utf8-plain-text")].toString(),
                  saved[size_t(i)].text);
        EXPECT_EQ(clip[QStringLiteral("name_ref")].toBool(), i == 2) << "only a name already indexed is a reference";
    }
}

// A store of more pieces than the system takes in one gathered write (every text of 1 KiB or more
// is a piece of its own): the file holds the same bytes as the store serialised into one buffer,
// small pieces between the large ones included, and loads back the same.
TEST_F(NamedClipboardStore, AStoreOfManyPiecesIsWrittenWhole)
{
    CSClipboardDomain::Start();
    CSClipboardDomain::DeleteClipDataSetAt(0);
    std::vector<std::shared_ptr<CSClipboardDataSet>> clips;
    for (int i = 0; i < 1500; ++i)
    {
        // Mostly large texts, each a little longer than the one before; every seventh small.
        const QString text = i % 7 == 3 ? QStringLiteral("small %1").arg(i)
                                        : QString(1024 + i, QChar(u'a' + i % 26)) + QString::number(i);
        clips.push_back(Named(i % 5 == 0 ? QString() : QStringLiteral("Clip %1").arg(i), text));
        CSClipboardDomain::InsertClipDataSet(clips.back(), QString());
    }
    const std::vector<Entry> saved = Entries();
    CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    FinishWrites();

    QFile file(CSClipboardDomain::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const QByteArray expected = Serialise(clips);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the file differs from the store serialised in one buffer";

    CSClipboardDomain::LoadClipData();
    EXPECT_EQ(Entries(), saved);
}

// A clipboard read from the file is the same clipboard as one made from the same contents: the
// same digest, trigger value, size and equality, whichever flavours it holds.
TEST_F(NamedClipboardStore, LoadedClipboardsAnswerTheDigestOfFreshOnes)
{
    const auto flavours = [](std::vector<std::pair<const char*, QByteArray>> list)
    {
        QVariantList array;
        for (const auto& [type, data] : list)
            array.append(QVariantMap{{QStringLiteral("Key"), QString::fromUtf8(type)}, {QStringLiteral("Data"), data}});
        return array;
    };
    const std::vector<QVariantList> contents = {
        flavours({{"public.utf8-plain-text", "plain text"}}),
        flavours({{"public.utf8-plain-text", QByteArray(10 * 1024, 'q')}}),
        flavours({{"public.rtf", "{\\rtf1 styled}"}, {"public.utf8-plain-text", "styled"}}),
        // Not UTF-8: the text equivalent comes from elsewhere, the digest from the bytes as they are.
        flavours({{"public.utf8-plain-text", QByteArray("bad \xC3\x28 bytes")}, {"public.utf16-plain-text",
                                                                               QByteArray("o\0k\0", 4)}}),
        flavours({{"public.utf8-plain-text", QByteArray("\xEF\xBB\xBFwith a byte-order mark")}}),
    };
    CSClipboardDomain::Start();
    CSClipboardDomain::DeleteClipDataSetAt(0);
    for (const QVariantList& array : contents)
        CSClipboardDomain::InsertClipDataSet(
            CSClipboardDataSet::MakeShared(QStringLiteral("Clip"), XClipboardDataSet::MakeShared(array), QString()),
            QString());
    // A text-only clipboard, whose flavour is made only when it is saved.
    CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("Text"), QStringLiteral("made from text")), QString());
    CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    FinishWrites();
    CSClipboardDomain::LoadClipData();
    ASSERT_EQ(CSClipboardDomain::ClipListSize(), long(contents.size() + 1));

    for (size_t i = 0; i <= contents.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto fresh = i < contents.size() ? XClipboardDataSet::MakeShared(contents[i])
                                               : XClipboardDataSet::MakeShared(QStringLiteral("made from text"));
        const auto loaded = CSClipboardDomain::GetClipDataSet(long(i))->GetClipboardDataSet();
        EXPECT_EQ(loaded->GetMD5NSString(), fresh->GetMD5NSString());
        EXPECT_EQ(loaded->GetClipboardTriggerValue(), fresh->GetClipboardTriggerValue());
        EXPECT_EQ(loaded->Size(), fresh->Size());
        EXPECT_EQ(loaded->PlainText(), fresh->PlainText());
        EXPECT_TRUE(*loaded == *fresh);
    }
    // And the digest is that of the stored bytes themselves, type then data.
    EXPECT_EQ(CSClipboardDomain::GetClipDataSet(0)->GetClipboardDataSet()->GetMD5NSString(),
              MMD5::SimpleGetString(QByteArray("public.utf8-plain-textplain text")));
}

TEST_F(NamedClipboardStore, AFileWrittenByTheIndependentWriterLoads)
{
    ASSERT_TRUE(QFile::copy(TestSupport::Fixture(QStringLiteral("NamedClipboards/written-by-python.qvchunked")),
                            CSClipboardDomain::FilePath()));
    CSClipboardDomain::Start();
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (Entry{QStringLiteral("Greeting"), QStringLiteral("6F1C2A9E-0B7D-4C3E-9A51-2D8E4F60B713"),
                                 QStringLiteral("Hello from Python")}));
    EXPECT_EQ(entries[1], (Entry{QString(), QStringLiteral("0E4B7C21-95A3-4F8D-B6E2-7C1D9A3F5E08"),
                                 QStringLiteral("second, unnamed")}));
    EXPECT_EQ(entries[2].name, QStringLiteral("Long"));
    EXPECT_EQ(entries[2].text, QString(300, QLatin1Char('x')));
}

TEST_F(NamedClipboardStore, ShortAndOddFilesKeepWhatWasRead)
{
    const QByteArray whole = Serialise({Named(QStringLiteral("Alpha"), QStringLiteral("a"), QStringLiteral("UID-A")),
                                        Named(QStringLiteral("Beta"), QStringLiteral("b"), QStringLiteral("UID-B"))});
    QByteArray unknownTag;
    {
        ChunkedFileWrite writer(&unknownTag);
        XClipboardDataSet::MakeShared(QStringLiteral("odd"))->SaveToChunkedFile(writer);
        writer.WriteChunk(30009, QByteArray("later"));
        writer.WriteChunk(CSClipboardDataSet::kTagName, QStringLiteral("Odd"), 0);
        writer.WriteChunk(CSClipboardDataSet::kTagUID, QStringLiteral("UID-O"), 0);
        writer.WriteChunk(CSClipboardDataSet::kTagEnd);
        writer.Close();
    }
    const struct
    {
        const char* what;
        QByteArray bytes;
        QStringList names;
    } cases[] = {
        {"no end word", whole.left(whole.size() - 4), {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        // Into the second UID's text: its name and contents were read.
        {"cut inside a clipboard", whole.left(whole.size() - 12), {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"empty file", QByteArray(), {}},
        {"unknown tag", unknownTag, {QStringLiteral("Odd")}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedLogPreferences logging({});
        ASSERT_TRUE(TestSupport::WriteFile(CSClipboardDomain::FilePath(), c.bytes));
        CSClipboardDomain::Start();
        QStringList names;
        for (const Entry& e : Entries())
            names << e.name;
        EXPECT_EQ(names, c.names);
        for (const Entry& e : Entries())
            EXPECT_FALSE(e.uid.isEmpty());
        if (c.names.size() == 2)
        {
            EXPECT_EQ(Entries()[1].text, QStringLiteral("b"));
            EXPECT_EQ(Entries()[1].uid == QStringLiteral("UID-B"), QByteArray(c.what) == "no end word");
        }
        if (QByteArray(c.what) == "unknown tag")
        {
            EXPECT_TRUE(LogHas(QStringLiteral("Clipboard Data Set LoadFromChunkedFile unknown tag 30009")));
            EXPECT_EQ(Entries()[0], (Entry{QStringLiteral("Odd"), QStringLiteral("UID-O"), QStringLiteral("odd")}));
        }
        FinishWrites();
        EXPECT_EQ(TestSupport::ReadFile(CSClipboardDomain::FilePath()), c.bytes) << "nothing written, no default";
        CSClipboardDomain::Stop();
    }
}

TEST_F(NamedClipboardStore, AFileOverOneGibibyteIsRefusedAndLeftAlone)
{
    ScopedLogPreferences logging({});
    constexpr qint64 kSize = CSClipboardDomain::kMaximumFileSize + 1;
    {
        // Sparse: nothing is written but the size.
        QFile file(CSClipboardDomain::FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kSize));
    }
    CSClipboardDomain::Start();
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 0) << "neither read nor replaced by the default";
    EXPECT_TRUE(LogHas(QStringLiteral("is larger than 1 GiB and is not read")));
    FinishWrites();
    EXPECT_EQ(QFile(CSClipboardDomain::FilePath()).size(), kSize);
}

TEST_F(NamedClipboardStore, AnnouncementsAreLimitedToOnePerTenthOfASecond)
{
    TestSupport::ScopedTestClock clock;
    clock.Advance(5);
    CSClipboardDomain::RateLimitedPostLoadClipDataNotification(QStringLiteral("EngineAction"));
    CSClipboardDomain::RateLimitedPostLoadClipDataNotification(QStringLiteral("EngineAction"));
    CSClipboardDomain::RateLimitedPostLoadClipDataNotification(QStringLiteral("EngineSwitcher"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, QStringList{QStringLiteral("EngineAction")});
    clock.Advance(0.099);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted.size(), 1);
    clock.Advance(0.001);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, (QStringList{QStringLiteral("EngineAction"), QStringLiteral("EngineAction"),
                                    QStringLiteral("EngineSwitcher")}));
    // The flush itself started a new interval.
    CSClipboardDomain::RateLimitedPostLoadClipDataNotification(QStringLiteral("PrefBrowser"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted.size(), 3);
    clock.Advance(0.1);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted.last(), QStringLiteral("PrefBrowser"));
}

// Keeps the store's writer busy until `release` is set, and waits until it is.
::testing::AssertionResult HoldTheWriter(std::promise<void>& release)
{
    const auto writer = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("CSClipboardDomain"));
    std::shared_future<void> released = release.get_future().share();
    auto busy = std::make_shared<std::atomic<bool>>(false);
    writer->asyncCoallescedWrite(
        [busy, released]
        {
            *busy = true;
            released.wait();
            return true;
        });
    if (!TestSupport::RunMainLoopUntil([&] { return busy->load(); }))
        return ::testing::AssertionFailure() << "the writer never started the held write";
    return ::testing::AssertionSuccess();
}

TEST_F(NamedClipboardStore, SavesQueuedBehindABusyWriterWriteOnceWithTheNewest)
{
    std::promise<void> release;
    ASSERT_TRUE(HoldTheWriter(release));
    for (int i = 1; i <= 5; ++i)
    {
        CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("Clip %1").arg(i), QStringLiteral("t")), QString());
        CSClipboardDomain::SaveClipData(QStringLiteral("Origin%1").arg(i));
    }
    EXPECT_FALSE(QFile::exists(CSClipboardDomain::FilePath()));
    release.set_value();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mPosted.isEmpty(); }));
    FinishWrites();
    TestSupport::RunPendingEvents();
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, QStringList{QStringLiteral("Origin5")});
    const std::vector<Entry> inMemory = Entries();
    CSClipboardDomain::LoadClipData();
    EXPECT_EQ(Entries(), inMemory);
    EXPECT_EQ(Entries().size(), 5u);
}

// A load never reads a file older than a save already asked for: behind a held writer, and
// straight after saves that may be queued, being written or done.
TEST_F(NamedClipboardStore, ALoadRightAfterASaveSeesTheSave)
{
    CSClipboardDomain::Start();
    FinishWrites();
    const auto writer = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("CSClipboardDomain"));
    std::promise<void> release;
    ASSERT_TRUE(HoldTheWriter(release));
    CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("Newest"), QStringLiteral("text")), QString());
    CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    const std::vector<Entry> saved = Entries();
    // Released once the load waits behind the save (or after ten seconds, failing below).
    std::thread opener(
        [&]
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (writer->PendingRequestCount() != 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            release.set_value();
        });
    CSClipboardDomain::LoadClipData();
    opener.join();
    EXPECT_EQ(Entries(), saved);

    for (int round = 0; round < 20; ++round)
    {
        CSClipboardDomain::GetClipDataSet(1)->SetDisplayName(QStringLiteral("Round %1").arg(round));
        CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
        CSClipboardDomain::LoadClipData();
        ASSERT_EQ(CSClipboardDomain::ClipListSize(), 2);
        EXPECT_EQ(CSClipboardDomain::GetClipDataSet(1)->GetDisplayName(), QStringLiteral("Round %1").arg(round));
    }
    // The announcements of these saves are delivered here, not in a later test.
    FinishWrites();
    TestSupport::RunPendingEvents();
    ASSERT_TRUE(TestSupport::DrainBus());
}

TEST_F(NamedClipboardStore, OnlyTheOtherProgramsAnnouncementsReload)
{
    const struct
    {
        Platform::ProcessRole role;
        std::optional<bool> engine;
        bool reloads;
    } cases[] = {
        {Platform::ProcessRole::Engine, true, false},
        {Platform::ProcessRole::Engine, false, true},
        {Platform::ProcessRole::Editor, false, false},
        {Platform::ProcessRole::Editor, true, true},
        {Platform::ProcessRole::Engine, std::nullopt, false},
    };
    const QByteArray onDisk = Serialise({Named(QStringLiteral("From Disk"), QStringLiteral("d"), QStringLiteral("D"))});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.role == Platform::ProcessRole::Engine ? "engine" : "editor") << " gets "
                                        << (c.engine ? (*c.engine ? "YES" : "NO") : "nothing"));
        ScopedLogPreferences logging({});
        Platform::SetProcessRole(c.role);
        ASSERT_TRUE(TestSupport::WriteFile(CSClipboardDomain::FilePath(), QByteArray()));
        CSClipboardDomain::Start();
        CSClipboardDomain::InsertClipDataSet(Named(QStringLiteral("In Memory"), QStringLiteral("m")), QString());
        ASSERT_TRUE(TestSupport::WriteFile(CSClipboardDomain::FilePath(), onDisk));
        mChanged.clear();
        QVariantMap info{{QStringLiteral("From"), QStringLiteral("Elsewhere")}};
        if (c.engine)
            info.insert(QStringLiteral("Engine"), *c.engine);
        XNotificationCenter::PostNotification(kQVLoadClipDataNotification, info);
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(mChanged, QStringList{QStringLiteral("Elsewhere")});
        ASSERT_EQ(CSClipboardDomain::ClipListSize(), 1);
        EXPECT_EQ(CSClipboardDomain::GetClipDataSet(0)->GetDisplayName(),
                  c.reloads ? QStringLiteral("From Disk") : QStringLiteral("In Memory"));
        if (!c.engine)
        {
            EXPECT_TRUE(LogHas(QStringLiteral("false")));
        }
        CSClipboardDomain::Stop();
    }
}

TEST_F(NamedClipboardStore, LookupsOrderAndDeletion)
{
    ASSERT_TRUE(TestSupport::WriteFile(CSClipboardDomain::FilePath(), QByteArray()));
    CSClipboardDomain::Start();
    for (const char* name : {"beta", "Alpha", "alpha"})
        CSClipboardDomain::InsertClipDataSet(Named(QString::fromUtf8(name), QStringLiteral("t")), QString());
    const auto alpha = CSClipboardDomain::GetClipDataSet(1);
    EXPECT_EQ(CSClipboardDomain::GetAlphabeticallyFirstClipDataSet(), alpha);

    EXPECT_EQ(CSClipboardDomain::GetClipboardDataSetByTriggerValue(alpha->GetClipboardTriggerValue()), alpha);
    EXPECT_EQ(alpha->GetClipboardTriggerValue(), QStringLiteral("QVNamedClipboard:") + alpha->GetUID());
    EXPECT_EQ(CSClipboardDomain::GetClipboardDataSetByTriggerValue(QString()), nullptr);
    EXPECT_EQ(CSClipboardDomain::GetClipDataSetIndex(alpha), 1);
    EXPECT_EQ(CSClipboardDomain::GetClipDataSetIndex(Named(QStringLiteral("Alpha"), QStringLiteral("t"))), -1);

    // A row that shows the named clipboard keeps it after the store lets it go.
    const std::weak_ptr<CSClipboardDataSet> watch = alpha;
    std::shared_ptr<CSClipboardDataSet> row = CSClipboardDomain::GetClipDataSet(1);
    CSClipboardDomain::DeleteClipDataSetAt(1);
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 2);
    EXPECT_EQ(CSClipboardDomain::GetClipDataSetIndex(row), -1);
    EXPECT_EQ(row->GetDisplayName(), QStringLiteral("Alpha"));
    row.reset();
    EXPECT_FALSE(watch.expired()) << "the test's own pointer still holds it";

    ScopedLogPreferences logging({});
    EXPECT_EQ(CSClipboardDomain::GetClipDataSet(2), nullptr);
    EXPECT_TRUE(LogHas(QStringLiteral("inIndex < (CFIndex)mClipArray.size()")));
}

TEST(NamedClipboard, CallerErrorsKeepWhatItHas)
{
    ScopedLogPreferences logging({});
    const auto clip = Named(QStringLiteral("Kept"), QStringLiteral("contents"));
    clip->SetClipboardDataSet(nullptr);
    EXPECT_EQ(clip->GetClipboardDataSet()->PlainText(), QStringLiteral("contents"));
    EXPECT_TRUE(LogHas(QStringLiteral("inClipboardDataSet")));
    clip->SetDisplayName(std::nullopt);
    EXPECT_EQ(clip->GetDisplayName(), QStringLiteral("Kept"));
    EXPECT_TRUE(LogHas(QStringLiteral("inName")));

    const auto made = CSClipboardDataSet::MakeShared(QStringLiteral("n"), nullptr, QStringLiteral("U"));
    ASSERT_NE(made->GetClipboardDataSet(), nullptr);
    EXPECT_EQ(*made, *CSClipboardDataSet::MakeShared(QStringLiteral("other"), QStringLiteral("U")));
}

} // namespace

// The editor's half of the macro file: the start-up load (and the copy that keeps an unreadable
// file), the saves on the save queue, the one QV_LoadMacroFiles of the engine hand-over, failed
// writes, the final save and the root dictionary as another reader sees it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <optional>
#include <functional>
#include <set>

#include <plist/plist.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "LogTestSupport.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacroInsertion.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Platform.h"
#include "XCAF/XNotificationCenter.h"

namespace EditorMacroFileTests
{

struct EditorFileBanner
{
    QString code;
    QString text;
    QString button;
    std::function<void()> press;
};

// Each test: the editor's role, a fresh domain and file state, a banner and termination recorder,
// and a count of QV_LoadMacroFiles as the engine would hear them.
class EditorMacroFileTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::SetUp();
        QFile::remove(MMacroPreferenceFile::MacroFilePath());
        banners.clear();
        revealed.clear();
        terminations = 0;
        loadNotifications = 0;
        MMacroPreferenceFile::EditorHooks hooks;
        hooks.bannerSeen = [this](const QString& code) {
            return std::any_of(banners.begin(), banners.end(), [&](const auto& b) { return b.code == code; });
        };
        hooks.displayBanner = [this](const QString& code, const QString& text, const QString&, const QString& button,
                                     std::function<void()> press) { banners.push_back({code, text, button, press}); };
        hooks.terminate = [this] { ++terminations; };
        hooks.revealPath = [this](const QString& path) { revealed << path; };
        MMacroPreferenceFile::SetEditorHooks(hooks);
        mLoads = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_LoadMacroFiles"),
                                                                      [this] { ++loadNotifications; });
    }
    void TearDown() override
    {
        mLoads.reset();
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::TearDown();
        // A failed-write case leaves a folder where the file goes.
        QDir(MMacroPreferenceFile::MacroFilePath()).removeRecursively();
        QDir(QVPreferences::FilePath(QStringLiteral("Quavrel Test Write"))).removeRecursively();
        for (const QString& name : QDir(QVPreferences::FolderPath()).entryList({QStringLiteral("Quavrel Macros *")}))
            QFile::remove(QVPreferences::FolderPath() + u'/' + name);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    // Lets the save queue finish and the main thread hear of it, then lets the bus deliver.
    void Settle()
    {
        MMacroPreferenceFile::WaitForSavesToFinish();
        TestSupport::RunPendingEvents();
        ASSERT_TRUE(TestSupport::DrainBus());
    }

    static QByteArray FileBytes() { return TestSupport::ReadFile(MMacroPreferenceFile::MacroFilePath()); }

    // Of the current file version unless `extra` says otherwise: an older one is upgraded and
    // saved at once.
    static QByteArray MacroFileOf(const QVariantList& groups, const QVariantMap& extra = {})
    {
        QVariantMap root = {{QStringLiteral("MacroPreferencesVersion"), 102},
                            {QStringLiteral("MacroDefaultsVersion"), 102}};
        root.insert(extra);
        root.insert(QStringLiteral("MacroGroups"), groups);
        return *PlistToData(root);
    }

    static QVariantMap Group(const QString& uid, const QString& name, const QVariantList& macros = {})
    {
        return {{QStringLiteral("Name"), name},
                {QStringLiteral("UID"), uid},
                {QStringLiteral("CreationDate"), 10.0},
                {QStringLiteral("ModificationDate"), 10.0},
                {QStringLiteral("Macros"), macros}};
    }

    // Breaks the next write of `path`: a folder with something inside cannot be renamed over.
    static void BlockWritesTo(const QString& path)
    {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    }

    std::vector<EditorFileBanner> banners;
    int terminations = 0;
    QStringList revealed;
    int loadNotifications = 0;

private:
    std::shared_ptr<BlockNotificationObserver> mLoads;
};

TEST_F(EditorMacroFileTest, StartUpLoadKeepsWhatItCannotRead)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file;
        bool saves;     // the start-up save writes a new file
        bool keptAside; // the original bytes are kept as an unreadable copy
        bool unread = keptAside; // the user is told, and the file is left as it is
        bool fifo = false;       // a FIFO in the file's place
    };
    const QByteArray readable = MacroFileOf(
        {Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group"))},
        {{QStringLiteral("PreferenceSavedDate"), QStringLiteral("2020_01_02")}});
    // Three groups, the last one's name damaged (its object marker of a type that does not
    // exist): the file fails to read only after the first groups were read and built.
    QByteArray damaged = MacroFileOf({Group(QStringLiteral("GA"), QStringLiteral("First Group")),
                                      Group(QStringLiteral("GB"), QStringLiteral("Second Group")),
                                      Group(QStringLiteral("GC"), QStringLiteral("Broken Group"))});
    const qsizetype brokenName = damaged.indexOf("Broken Group");
    ASSERT_GT(brokenName, 0);
    damaged[brokenName - 1] = char(0x7C);
    const QByteArray readableXML = *PlistToData(*PlistFromData(readable), PlistFormat::XML);
    const Case cases[] = {
        {"no file", std::nullopt, true, false},
        {"damaged after its first groups", damaged, false, true},
        {"a readable XML file needing nothing", readableXML, false, false},
        {"not a property list", QByteArray("this is not a macro file\0\x01", 27), false, true},
        {"root is not a dictionary", *PlistToData(QVariantList{1, 2}), false, true},
        {"root without MacroGroups", *PlistToData(QVariantMap{{QStringLiteral("Other"), 1}}), false, true},
        {"a readable file needing nothing", readable, false, false},
        // Opened by name, it would hold the editor until something wrote to it.
        {"a FIFO", std::nullopt, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.file)
        {
            ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), *c.file));
        }
        if (c.fifo)
        {
            ASSERT_EQ(::mkfifo(MMacroPreferenceFile::MacroFilePath().toLocal8Bit().constData(), 0600), 0);
        }
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();

        const QStringList copies =
            QDir(QVPreferences::FolderPath()).entryList({QStringLiteral("Quavrel Macros Unreadable *.plist")});
        ASSERT_EQ(copies.size(), c.keptAside ? 1 : 0);
        if (c.keptAside)
        {
            EXPECT_EQ(TestSupport::ReadFile(QVPreferences::FolderPath() + u'/' + copies[0]), *c.file);
        }
        if (c.unread)
        {
            ASSERT_EQ(banners.size(), 1u);
            EXPECT_EQ(banners[0].code, QStringLiteral("UnreadableMacroFile"));
            // Nothing of an unreadable file stays in the domain.
            for (const char* uid : {"GA", "GB", "GC"})
                EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(QString::fromLatin1(uid)), nullptr) << uid;
        }
        else
            EXPECT_TRUE(banners.empty());
        if (c.fifo)
        {
            EXPECT_TRUE(QFileInfo(MMacroPreferenceFile::MacroFilePath()).exists());
            EXPECT_FALSE(QFileInfo(MMacroPreferenceFile::MacroFilePath()).isFile());
            continue;
        }
        const QByteArray now = FileBytes();
        if (c.saves)
        {
            ASSERT_FALSE(now.isEmpty());
            EXPECT_NE(now, c.file.value_or(QByteArray()));
            EXPECT_EQ(MMacroPreferenceFile::SavedData(), now);
        }
        else
        {
            EXPECT_EQ(now, *c.file);
        }
        if (!c.saves && !c.unread)
        {
            EXPECT_EQ(MMacroPreferenceFile::SavedData(), *c.file);
            EXPECT_EQ(mDomain->GetSavedDate(), QStringLiteral("2020_01_02"));
        }
        // Every start ends with the default group, and the engine hears nothing before hand-over.
        ASSERT_NE(MMacroDomain::Get(), nullptr);
        EXPECT_NE(mDomain->GetDefaultMacroGroup(), nullptr);
        EXPECT_EQ(loadNotifications, 0);
        EXPECT_FALSE(MMacroPreferenceFile::IsInitialLoadAllMacros());
    }
}

TEST_F(EditorMacroFileTest, AnUnreadFileIsReplacedOnlyByTheUsersFirstChange)
{
    const QByteArray unreadable("this is not a macro file", 24);
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), unreadable));
    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::RunStartUpWork();
    MMacroPreferenceFile::FinalSaveAllMacros();
    Settle();
    EXPECT_EQ(FileBytes(), unreadable) << "a quit saved over the file it could not read";

    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    EXPECT_NE(FileBytes(), unreadable);
    EXPECT_EQ(MMacroPreferenceFile::SavedData(), FileBytes());
}

TEST_F(EditorMacroFileTest, TheStartRemovesOnlyTemporariesThatAKilledSaveLeft)
{
    const QString folder = QFileInfo(MMacroPreferenceFile::MacroFilePath()).absolutePath();
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const struct
    {
        const char* name;
        QDateTime changed;
        bool removed;
    } cases[] = {
        {".Quavrel Macros.plist.a1B2c3", hourAgo, true},
        // Written since this program started: a save under way elsewhere.
        {".Quavrel Macros.plist.d4E5f6", QDateTime::currentDateTime().addSecs(3600), false},
        // Not the writer's naming.
        {".Quavrel Macros.plist.toolong7", hourAgo, false},
        {"Quavrel Macros.plist.g7H8i9", hourAgo, false},
        {".Other.plist.j1K2l3", hourAgo, false},
    };
    for (const auto& c : cases)
    {
        QFile file(folder + u'/' + QString::fromLatin1(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(c.changed, QFileDevice::FileModificationTime));
    }
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    for (const auto& c : cases)
        EXPECT_NE(QFile::exists(folder + u'/' + QString::fromLatin1(c.name)), c.removed) << c.name;
}

TEST_F(EditorMacroFileTest, SavesBeforeTheHandOverGiveOneLoadNotification)
{
    MMacroPreferenceFile::InitialLoadAllMacros(); // no file: saves at once
    MMacroPreferenceFile::SaveAllMacros();
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    EXPECT_EQ(loadNotifications, 0);

    MMacroPreferenceFile::InitialEngineFinishedRelaunching();
    Settle();
    EXPECT_EQ(loadNotifications, 1);

    // From the hand-over on, each write is announced.
    MMacroPreferenceFile::SaveAllMacros();
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    EXPECT_EQ(loadNotifications, 3);
}

TEST_F(EditorMacroFileTest, AHandOverWithNothingSavedPostsNothing)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(),
                                       MacroFileOf({Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group"))})));
    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::InitialEngineFinishedRelaunching();
    Settle();
    EXPECT_EQ(loadNotifications, 0);
}

TEST_F(EditorMacroFileTest, AFailedWriteShowsOneBannerAndTellsTheEngineNothing)
{
    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::InitialEngineFinishedRelaunching();
    Settle();
    const int before = loadNotifications;
    const QByteArray written = FileBytes();

    BlockWritesTo(MMacroPreferenceFile::MacroFilePath());
    MMacroPreferenceFile::SaveAllMacros();
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    EXPECT_EQ(loadNotifications, before);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].code, QStringLiteral("FailedWritePreferences"));
    EXPECT_FALSE(banners[0].button.isEmpty());
    // The model's bytes are remembered all the same: the next good save writes them.
    EXPECT_NE(MMacroPreferenceFile::SavedData(), written);

    // The banner's button: reveal, quit, and the final save writes nothing but still tells the
    // engine once the queue has drained.
    banners[0].press();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(revealed, QStringList{MMacroPreferenceFile::MacroFilePath()});
    QDir(MMacroPreferenceFile::MacroFilePath()).removeRecursively();
    MMacroPreferenceFile::FinalSaveAllMacros();
    EXPECT_FALSE(QFileInfo::exists(MMacroPreferenceFile::MacroFilePath()));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(loadNotifications, before + 1);
}

TEST_F(EditorMacroFileTest, AnUnwritableFolderIsFoundAtStartUpWithOneBanner)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(),
                                       MacroFileOf({Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group"))})));
    BlockWritesTo(QVPreferences::FilePath(QStringLiteral("Quavrel Test Write")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::InitialEngineFinishedRelaunching();
    Settle();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].code, QStringLiteral("FailedWritePreferences"));
    EXPECT_EQ(loadNotifications, 0);
}

TEST_F(EditorMacroFileTest, FinalSaveWritesTheModelAndTellsTheEngine)
{
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    mDomain->GetDefaultMacroGroup()->SetName(QStringLiteral("Renamed"));
    MMacroPreferenceFile::FinalSaveAllMacros();
    EXPECT_TRUE(FileBytes().contains("Renamed"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(loadNotifications, 1);
}

TEST_F(EditorMacroFileTest, UndoWritesTheSnapshotAndReloadRebuildsTheDomain)
{
    ASSERT_TRUE(TestSupport::WriteFile(
        MMacroPreferenceFile::MacroFilePath(),
        MacroFileOf({Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group")),
                     Group(QStringLiteral("G2"), QStringLiteral("Second"))},
                    {{QStringLiteral("MacroPreferencesVersion"), 102}})));
    MMacroPreferenceFile::InitialLoadAllMacros();
    const QByteArray snapshot = MMacroPreferenceFile::SavedData();
    const QByteArray smaller = MacroFileOf({Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group"))},
                                           {{QStringLiteral("MacroPreferencesVersion"), 102}});
    MMacroPreferenceFile::UndoRedoMacroData(smaller);
    EXPECT_EQ(FileBytes(), smaller);

    int reloads = 0;
    XNotificationCenter::AddApplicationInternalObserver(this, [&](const XNotification&) { ++reloads; },
                                                        QStringLiteral("QV_ReloadAllMacros"));
    MMacroPreferenceFile::ReloadAllMacros();
    TestSupport::RunPendingEvents();
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G2")), nullptr);
    EXPECT_NE(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G1")), nullptr);
    EXPECT_NE(snapshot, smaller);
}

// The save queue encodes the model's tree; until it has, the last saved bytes are not answered,
// and a save of given bytes (undo) asked for meanwhile follows it in both the file and those bytes.
TEST_F(EditorMacroFileTest, TheLastSavedBytesAreThoseOfTheLatestSaveWhileItIsEncoded)
{
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    const QByteArray before = MMacroPreferenceFile::SavedData();
    mDomain->GetDefaultMacroGroup()->SetName(QStringLiteral("Renamed While Held"));

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    MMacroPreferenceFile::RunOnSaveQueueForTesting([released] { released.wait(); });
    MMacroPreferenceFile::SaveAllMacros();
    // Asked while the save waits behind the held queue: answered with the new save's bytes.
    std::promise<void> asking;
    std::future<QByteArray> answer = std::async(std::launch::async, [&asking] {
        asking.set_value();
        return MMacroPreferenceFile::SavedData();
    });
    asking.get_future().wait();
    release.set_value();
    const QByteArray saved = answer.get();
    EXPECT_NE(saved, before);
    EXPECT_TRUE(saved.contains("Renamed While Held"));
    Settle();
    EXPECT_EQ(FileBytes(), saved);

    std::promise<void> releaseAgain;
    std::shared_future<void> releasedAgain = releaseAgain.get_future().share();
    MMacroPreferenceFile::RunOnSaveQueueForTesting([releasedAgain] { releasedAgain.wait(); });
    mDomain->GetDefaultMacroGroup()->SetName(QStringLiteral("Renamed Again"));
    MMacroPreferenceFile::SaveAllMacros();
    std::promise<void> undoing;
    std::future<void> undo = std::async(std::launch::async, [&undoing, before] {
        undoing.set_value();
        MMacroPreferenceFile::UndoRedoMacroData(before);
    });
    undoing.get_future().wait();
    releaseAgain.set_value();
    undo.get();
    Settle();
    EXPECT_EQ(MMacroPreferenceFile::SavedData(), before);
    EXPECT_EQ(FileBytes(), before);
}

// The root as libplist, an independent reader, sees it: the seven keys, smart groups first,
// then groups by UID, and the UUID the domain reports as the last save's.
TEST_F(EditorMacroFileTest, TheRootReadsBackWithAnotherReader)
{
    EXPECT_EQ(MMacroDomain::LastSaveUUID(), QStringLiteral("NONE-YET"));
    ASSERT_TRUE(TestSupport::WriteFile(
        MMacroPreferenceFile::MacroFilePath(),
        MacroFileOf({Group(QStringLiteral("B-group"), QStringLiteral("Bee")),
                     Group(QStringLiteral("A-group"), QStringLiteral("Global Macro Group")),
                     QVariantMap{{QStringLiteral("Name"), QStringLiteral("Smart")},
                                 {QStringLiteral("UID"), QStringLiteral("Z-smart")},
                                 {QStringLiteral("CreationDate"), 10.0},
                                 {QStringLiteral("ModificationDate"), 10.0},
                                 {QStringLiteral("SearchStrings"), QStringList{QStringLiteral("x")}}}},
                    {{QStringLiteral("MacroPreferencesVersion"), 102}, {QStringLiteral("MacroDefaultsVersion"), 7}})));
    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::SaveAllMacros();
    Settle();

    const QByteArray bytes = FileBytes();
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(root), 7u);
    const auto text = [&](const char* key) {
        char* value = nullptr;
        plist_t node = plist_dict_get_item(root, key);
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return QString();
        plist_get_string_val(node, &value);
        const QString result = QString::fromUtf8(value);
        free(value);
        return result;
    };
    const auto number = [&](const char* key) {
        uint64_t value = 0;
        if (plist_t node = plist_dict_get_item(root, key); node && plist_get_node_type(node) == PLIST_UINT)
            plist_get_uint_val(node, &value);
        return value;
    };
    EXPECT_EQ(text("PreferenceSaveUUID"), MMacroDomain::LastSaveUUID());
    EXPECT_EQ(text("PreferenceSavedDate"), MMacroDomain::GetCurrentSaveDate());
    EXPECT_EQ(text("Version"), QStringLiteral(QUAVREL_VERSION));
    EXPECT_EQ(number("MacroPreferencesVersion"), 102u);
    EXPECT_EQ(number("MacroDefaultsVersion"), 7u);
    ASSERT_NE(plist_dict_get_item(root, "FavoriteActions"), nullptr);
    plist_t groups = plist_dict_get_item(root, "MacroGroups");
    ASSERT_NE(groups, nullptr);
    QStringList uids;
    for (uint32_t i = 0; i < plist_array_get_size(groups); ++i)
    {
        char* uid = nullptr;
        plist_get_string_val(plist_dict_get_item(plist_array_get_item(groups, i), "UID"), &uid);
        uids << QString::fromUtf8(uid);
        free(uid);
    }
    EXPECT_EQ(uids, (QStringList{QStringLiteral("Z-smart"), QStringLiteral("A-group"), QStringLiteral("B-group")}));
    plist_free(root);
}

// The editor program defers the save that loading asks for until its window is drawn; whatever
// needs the saved bytes or writes the file first makes that save, and it is made only once.
struct DeferredStartUpSaveCase
{
    const char* name;
    std::function<void()> act;
};

class DeferredStartUpSaveTest : public EditorMacroFileTest, public testing::WithParamInterface<DeferredStartUpSaveCase>
{
};

TEST_P(DeferredStartUpSaveTest, TheSaveIsMadeOnceByWhatNeedsIt)
{
    // No creation time: loading gives it one, so it must be saved.
    QVariantMap untimed = Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group"));
    untimed.remove(QStringLiteral("CreationDate"));
    const QByteArray original = MacroFileOf({untimed});
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), original));

    MMacroPreferenceFile::InitialLoadAllMacros(MMacroPreferenceFile::StartUpSave::Deferred);
    EXPECT_FALSE(MMacroPreferenceFile::IsInitialLoadAllMacros());
    EXPECT_TRUE(MMacroPreferenceFile::StartUpSavePending());
    Settle();
    EXPECT_EQ(FileBytes(), original) << "the deferred save was made at once";

    MMacroPreferenceFile::InitialEngineFinishedRelaunching();
    GetParam().act();
    Settle();
    EXPECT_FALSE(MMacroPreferenceFile::StartUpSavePending());
    const QByteArray saved = FileBytes();
    ASSERT_NE(saved, original);
    EXPECT_EQ(MMacroPreferenceFile::SavedData(), saved);
    EXPECT_EQ(loadNotifications, 1);

    // The file reads back as the model loaded it, with the time that loading gave.
    const QVResult<QVariant> root = PlistFromData(saved);
    ASSERT_TRUE(root);
    const QVariantList groups = PlistArray(PlistDictionary(*root)->value(QStringLiteral("MacroGroups"))).value_or(QVariantList());
    ASSERT_EQ(groups.size(), 1);
    const QVariantMap group = *PlistDictionary(groups.front());
    EXPECT_EQ(PlistString(group.value(QStringLiteral("UID"))), QStringLiteral("G1"));
    EXPECT_EQ(PlistString(group.value(QStringLiteral("Name"))), QStringLiteral("Global Macro Group"));
    EXPECT_TRUE(group.contains(QStringLiteral("CreationDate")));

    // Owed no longer: a later call writes nothing.
    MMacroPreferenceFile::RunStartUpSave();
    Settle();
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(loadNotifications, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EditorMacroFile, DeferredStartUpSaveTest,
    testing::Values(DeferredStartUpSaveCase{"RunStartUpSave", [] { MMacroPreferenceFile::RunStartUpSave(); }},
                    DeferredStartUpSaveCase{"SavedData", [] { MMacroPreferenceFile::SavedData(); }},
                    DeferredStartUpSaveCase{"SaveAllMacros", [] { MMacroPreferenceFile::SaveAllMacros(); }},
                    DeferredStartUpSaveCase{"ReloadAllMacros", [] { MMacroPreferenceFile::ReloadAllMacros(); }}),
    [](const testing::TestParamInfo<DeferredStartUpSaveCase>& info) { return std::string(info.param.name); });

TEST_F(EditorMacroFileTest, ADeferredLoadThatChangedNothingOwesNoSave)
{
    const QByteArray original = MacroFileOf({Group(QStringLiteral("G1"), QStringLiteral("Global Macro Group"))});
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), original));
    MMacroPreferenceFile::InitialLoadAllMacros(MMacroPreferenceFile::StartUpSave::Deferred);
    EXPECT_FALSE(MMacroPreferenceFile::StartUpSavePending());
    MMacroPreferenceFile::RunStartUpSave();
    Settle();
    EXPECT_EQ(FileBytes(), original);
    EXPECT_EQ(MMacroPreferenceFile::SavedData(), original);
}

TEST_F(EditorMacroFileTest, AnUndoSnapshotComesAfterTheDeferredStartUpSave)
{
    MMacroPreferenceFile::InitialLoadAllMacros(MMacroPreferenceFile::StartUpSave::Deferred); // no file
    ASSERT_TRUE(MMacroPreferenceFile::StartUpSavePending());
    const QByteArray snapshot = MacroFileOf({Group(QStringLiteral("G9"), QStringLiteral("Snapshot"))});
    MMacroPreferenceFile::UndoRedoMacroData(snapshot);
    Settle();
    EXPECT_FALSE(MMacroPreferenceFile::StartUpSavePending());
    EXPECT_EQ(FileBytes(), snapshot);
    EXPECT_EQ(MMacroPreferenceFile::SavedData(), snapshot);
}

TEST_F(EditorMacroFileTest, TheFirstLoadFitsSubroutineCallsOnceEverySubroutineIsRead)
{
    MMacroPreferenceFile::EditorHooks hooks;
    hooks.eraseExtraneousSubroutineParameters = &AExecuteSubroutine::EraseAllExtraneousParameters;
    MMacroPreferenceFile::SetEditorHooks(hooks);
    const auto call = [](const char* target) {
        return QVariantMap{{"MacroActionType", "ExecuteSubroutine"},
                           {"MacroUID", target},
                           {"Parameters", QVariantList{"a", "b", "c"}},
                           {"ResultVariable", "Result"}};
    };
    const auto subroutine = [](const char* uid, bool returns) {
        return QVariantMap{{"Name", uid}, {"UID", uid}, {"Actions", QVariantList{}},
                           {"Triggers", QVariantList{QVariantMap{{"MacroTriggerType", "Subroutine"},
                                                                 {"Parameters", QVariantList{"Local One", "Local Two"}},
                                                                 {"ReturnsValue", returns}}}}};
    };
    // The callers come before the subroutines they call: the fitting waits for the whole file.
    const QVariantMap callers{{"Name", "Callers"}, {"UID", "5C000000-0000-4000-8000-000000000001"}, {"Triggers", QVariantList{}},
                              {"Actions", QVariantList{call("5C000000-0000-4000-8000-000000000002"),
                                                       call("5C000000-0000-4000-8000-000000000003")}}};
    ASSERT_TRUE(TestSupport::WriteFile(
        MMacroPreferenceFile::MacroFilePath(),
        MacroFileOf({Group(QStringLiteral("5C000000-0000-4000-8000-0000000000A0"), QStringLiteral("Calls"),
                           {callers, subroutine("5C000000-0000-4000-8000-000000000002", true),
                            subroutine("5C000000-0000-4000-8000-000000000003", false)})})));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(QStringLiteral("5C000000-0000-4000-8000-000000000001"));
    ASSERT_TRUE(macro);
    const auto list = macro->GetActionList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    const auto& returning = static_cast<const AExecuteSubroutine&>(*list->GetAction(0));
    EXPECT_EQ(returning.GetParameters(), QStringList({"a", "b"}));
    EXPECT_EQ(returning.GetResultVariable(), QStringLiteral("Result"));
    const auto& silent = static_cast<const AExecuteSubroutine&>(*list->GetAction(1));
    EXPECT_EQ(silent.GetParameters(), QStringList({"a", "b"}));
    EXPECT_EQ(silent.GetResultVariable(), QString());
}

// The action UIDs of a macro's top-level actions, in order.
std::vector<int64_t> ActionUIDsOf(const QString& macroUID)
{
    std::vector<int64_t> uids;
    if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(macroUID))
        for (const auto& action : *macro->GetActionList())
            uids.push_back(action->GetActionUID());
    return uids;
}

qsizetype CountLinesStartingWith(const QString& start)
{
    const QStringList lines = ScopedLogPreferences::Lines();
    return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(start); });
}

TEST_F(EditorMacroFileTest, TheFirstLoadGivesEveryActionAUIDOfItsOwnAndAReloadTakesTheSavedOnes)
{
    const auto comment = [](std::optional<qint64> actionUID) {
        QVariantMap action{{"MacroActionType", "Comment"}, {"Title", "note"}, {"Text", ""}};
        if (actionUID)
            action.insert("ActionUID", *actionUID);
        return action;
    };
    const auto macro = [](const char* uid, const QVariantList& actions) {
        return QVariantMap{{"Name", uid}, {"UID", uid}, {"Triggers", QVariantList{}}, {"Actions", actions}};
    };
    const QString first = QStringLiteral("A1000000-0000-4000-8000-000000000001");
    const QString second = QStringLiteral("A1000000-0000-4000-8000-000000000002");
    // The file holds 5 twice and an action saved without a UID.
    ASSERT_TRUE(TestSupport::WriteFile(
        MMacroPreferenceFile::MacroFilePath(),
        MacroFileOf({Group(QStringLiteral("A1000000-0000-4000-8000-0000000000A0"), QStringLiteral("UIDs"),
                           {macro("A1000000-0000-4000-8000-000000000001", {comment(5), comment(5), comment(std::nullopt)}),
                            macro("A1000000-0000-4000-8000-000000000002", {comment(9)})})})));
    {
        ScopedLogPreferences logging({});
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();
        EXPECT_EQ(CountLinesStartingWith(QStringLiteral("Assertion Failed: !gActionUIDtoActionMap.count( actionUID )")), 1)
            << ScopedLogPreferences::Lines().join(u'\n').toStdString();
        EXPECT_EQ(CountLinesStartingWith(QStringLiteral("Assertion Failed: !uids.count( uid )")), 0);
        EXPECT_EQ(CountLinesStartingWith(QStringLiteral("Assertion Failed: uid,")), 0);
    }
    // Actions that asked for a number while loading have every action numbered again, above the
    // file's highest.
    const std::vector<int64_t> firstUIDs = ActionUIDsOf(first);
    ASSERT_EQ(firstUIDs.size(), 3u);
    ASSERT_EQ(ActionUIDsOf(second).size(), 1u);
    const int64_t secondUID = ActionUIDsOf(second)[0];
    const std::set<int64_t> distinct{firstUIDs[0], firstUIDs[1], firstUIDs[2], secondUID};
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_GT(*distinct.begin(), 9);

    // A copy outside the model shares its number with the model when the file (as saved after
    // the first load) is read again: only the first load refuses a UID that another action holds.
    const MMacro* holder = MMacroSerializedObject::FindMacroByUID(first);
    ASSERT_TRUE(holder);
    const std::unique_ptr<HBaseAction> copy = holder->GetActionList()->GetAction(0)->Clone();
    {
        ScopedLogPreferences logging({});
        MMacroPreferenceFile::ReloadAllMacros();
        EXPECT_EQ(CountLinesStartingWith(QStringLiteral("Assertion Failed: !gActionUIDtoActionMap.count( actionUID )")), 0);
    }
    EXPECT_EQ(ActionUIDsOf(first), firstUIDs);
    EXPECT_EQ(copy->GetActionUID(), firstUIDs[0]);
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(firstUIDs[0]), 2u);
}

// The action UIDs of the loaded model, in file order.
std::vector<int64_t> EditorLoadedActionUIDs()
{
    std::vector<int64_t> uids;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
        std::vector<MMacro*> macros;
        group->GetEveryMacro(macros);
        std::sort(macros.begin(), macros.end(), [](MMacro* a, MMacro* b) { return a->GetName() < b->GetName(); });
        for (MMacro* macro : macros)
            std::as_const(*macro).GetActionList()->DoForEveryActionAndSubAction(
                [&](HBaseAction& action) { uids.push_back(action.GetActionUID()); });
    });
    return uids;
}

TEST_F(EditorMacroFileTest, TheLoadIsOneInsertionThatNumbersActionsAsTheFileNeeds)
{
    const auto comment = [](std::optional<qint64> uid) {
        QVariantMap action{{"MacroActionType", "Comment"}, {"Title", "note"}, {"Text", ""}};
        if (uid)
            action.insert("ActionUID", *uid);
        return action;
    };
    const auto macro = [](const char* name, const char* uid, const QVariantList& actions) {
        return QVariantMap{{"Name", name}, {"UID", uid}, {"Triggers", QVariantList{}}, {"Actions", actions},
                           {"CreationDate", 10.0}, {"ModificationDate", 10.0}};
    };
    // Favourites hold copies of actions, numbers and all, one of them inside a group action;
    // their numbers clash with the macros' own.
    const QVariantList favourites{
        QVariantMap{{"Name", "Notes"},
                    {"Actions", QVariantList{comment(7), QVariantMap{{"MacroActionType", "Group"},
                                                                    {"ActionUID", 9},
                                                                    {"Actions", QVariantList{comment(8)}}}}}},
        QVariantMap{{"Name", "Other"}, {"Actions", QVariantList{comment(901)}}}};
    // Every action UID of the favourites, sub-actions included, and the count of dictionaries
    // that are not actions but carry one.
    const auto favouriteUIDs = [](const QVariantList& list, int* misplaced) {
        std::vector<int64_t> uids;
        const std::function<void(const QVariant&)> walk = [&](const QVariant& value) {
            if (const auto map = PlistDictionary(value))
            {
                if (map->contains("MacroActionType"))
                    uids.push_back(PlistInteger(map->value("ActionUID")).value_or(0));
                else if (map->contains("ActionUID"))
                    ++*misplaced;
                for (const QVariant& each : *map)
                    walk(each);
            }
            else if (const auto array = PlistArray(value))
                for (const QVariant& each : *array)
                    walk(each);
        };
        walk(list);
        return uids;
    };
    const QString groupUID = QStringLiteral("1D000000-0000-4000-8000-0000000000A0");
    const QString macroA = QStringLiteral("1D000000-0000-4000-8000-000000000001");
    const QString macroB = QStringLiteral("1D000000-0000-4000-8000-000000000002");
    struct Case
    {
        const char* name;
        QVariantList actionsA;
        QVariantList actionsB;
        bool reset;                  // the preference asks for new numbers
        bool renumbered;             // every action has a number the file did not give it
        int duplicateReports;        // "!uids.count( uid )"
    };
    const Case cases[] = {
        {"every action numbered", {comment(7), comment(9)}, {comment(8)}, false, false, 0},
        {"one action without a number, before higher ones", {comment(std::nullopt), comment(900)}, {comment(901)}, false, true, 0},
        {"the preference asks for new numbers", {comment(7), comment(9)}, {comment(8)}, true, true, 0},
        // The second holder is refused and asks for a number of its own.
        {"two actions sharing a number", {comment(7), comment(7)}, {comment(8)}, false, true, 0},
    };
    for (const bool xml : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(c.name), xml ? "XML" : "binary").toStdString());
            TearDown();
            SetUp();
            if (c.reset)
                QVPreferences::SetBoolean(QVPreferences::kResetActionUIDsID, true);
            else
                QVPreferences::Remove(QVPreferences::kResetActionUIDsID);
            QByteArray file = MacroFileOf({Group(QStringLiteral("1D000000-0000-4000-8000-0000000000A1"),
                                                 QStringLiteral("Global Macro Group")),
                                           Group(groupUID, QStringLiteral("Numbers"),
                                                 {macro("A", "1D000000-0000-4000-8000-000000000001", c.actionsA),
                                                  macro("B", "1D000000-0000-4000-8000-000000000002", c.actionsB)})},
                                          {{QStringLiteral("FavoriteActions"), favourites}});
            if (xml)
                file = *PlistToData(*PlistFromData(file), PlistFormat::XML);
            std::vector<int64_t> given;
            for (const QVariantList* list : {&c.actionsA, &c.actionsB})
                for (const QVariant& action : *list)
                    given.push_back(PlistInteger(PlistDictionary(action)->value("ActionUID")).value_or(0));
            ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), file));
            {
                ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("MacroInsertion")}});
                MMacroPreferenceFile::InitialLoadAllMacros();
                Settle();
                const QStringList lines = ScopedLogPreferences::Lines();
                EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
                EXPECT_EQ(lines.filter(QStringLiteral("Start insertion")).size(), 1) << lines.join(u'\n').toStdString();
                EXPECT_EQ(lines.filter(QStringLiteral("Finish insertion and ignore UIDs")).size(), 1);
                EXPECT_EQ(lines.filter(QStringLiteral("Assertion Failed: MMacroInsertion::CurrentlyInserting()")).size(), 0);
                EXPECT_EQ(lines.filter(QStringLiteral("Assertion Failed: uid")).size(), 0);
                EXPECT_EQ(lines.filter(QStringLiteral("Assertion Failed: !uids.count( uid )")).size(), c.duplicateReports)
                    << lines.join(u'\n').toStdString();
            }
            ASSERT_TRUE(MMacroSerializedObject::FindMacroByUID(macroA));
            ASSERT_TRUE(MMacroSerializedObject::FindMacroByUID(macroB));
            const std::vector<int64_t> loaded = EditorLoadedActionUIDs();
            ASSERT_EQ(loaded.size(), given.size());
            if (!c.renumbered)
            {
                EXPECT_EQ(loaded, given);
                EXPECT_EQ(FileBytes(), file) << "nothing to save";
                continue;
            }
            const int64_t highest = *std::max_element(given.begin(), given.end());
            const std::set<int64_t> distinct(loaded.begin(), loaded.end());
            EXPECT_EQ(distinct.size(), loaded.size());
            for (const int64_t uid : loaded)
                if (c.reset)
                    EXPECT_NE(uid, 0); // the file's numbers are not even read
                else
                    EXPECT_GT(uid, highest) << "numbered above every number of the file";
            // The new numbers are saved at once, as the file read back says.
            const auto saved = PlistDictionary(*PlistFromData(FileBytes()));
            ASSERT_TRUE(saved);
            const QVariantList groups = PlistArray(saved->value("MacroGroups")).value_or(QVariantList());
            std::set<int64_t> written;
            for (const QVariant& group : groups)
                for (const QVariant& each : PlistArray(PlistDictionary(group)->value("Macros")).value_or(QVariantList()))
                            for (const QVariant& action :
                             PlistArray(PlistDictionary(each)->value("Actions")).value_or(QVariantList()))
                            written.insert(PlistInteger(PlistDictionary(action)->value("ActionUID")).value_or(0));
            EXPECT_EQ(written, distinct);

            // The favourites are numbered with the macros: none keeps a number an action of a
            // macro has now, none shares one, and the file saved holds the new numbers.
            int misplaced = 0;
            const std::vector<int64_t> renumbered = favouriteUIDs(mDomain->GetFavoriteActions(), &misplaced);
            EXPECT_EQ(misplaced, 0) << "only actions are numbered";
            ASSERT_EQ(renumbered.size(), 4u);
            std::set<int64_t> every = distinct;
            for (const int64_t uid : renumbered)
            {
                EXPECT_NE(uid, 0);
                if (!c.reset)
                {
                    EXPECT_GT(uid, highest);
                }
                EXPECT_TRUE(every.insert(uid).second) << uid << " is given twice";
            }
            EXPECT_EQ(favouriteUIDs(PlistArray(saved->value("FavoriteActions")).value_or(QVariantList()), &misplaced),
                      renumbered);
        }
    QVPreferences::Remove(QVPreferences::kResetActionUIDsID);
}

} // namespace EditorMacroFileTests

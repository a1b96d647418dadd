// The editor's revisions of the macro file (writing, culling, reverting, the menu's entries), the
// start-up's version upgrades and built-in additions, and the editor's half of sharing through a
// sync file: opening, the outgoing copy, incoming changes and the newer-version hold.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MacroTestSupport.h"
#include "Macros/MMacroFilesSeen.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSharing.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// 19 December 2026, noon UTC, in seconds since 2001.
constexpr double kToday = 819374400.0;
const QString kTodayName = QStringLiteral("2026_12_19");

const QStringList kAdditionUIDs = {
    "Clipboard Filters",
    "All Macros Smart Group",
    "Enabled Macros Smart Group",
    "Trigger Macro by Name",
    "Record Quick Macros",
    "Activate Application Launcher",
    "Search the Web",
    "Paste Selection Into Last Application",
    "Activate Application Switcher",
    "Activate Clipboard History Switcher",
    "Activate Named Clipboard Switchers",
    "Activate Window Switcher",
};

class EditorRevisionTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MMacroFilesSeen::ResetForTesting();
        MacroTests::ModelTest::SetUp();
        mClock->SetAbsoluteTime(kToday);
        RemoveFiles();
        mLibraries = QDir::tempPath() + QStringLiteral("/Libraries");
        QDir().mkpath(mLibraries);
        // Each built-in library entry brings one group named after it.
        for (const QString& uid : kAdditionUIDs)
            ASSERT_TRUE(TestSupport::WriteFile(
                mLibraries + u'/' + uid + QStringLiteral(".qvlibrary"),
                *PlistToData(QVariantMap{{QStringLiteral("UID"), uid},
                                         {QStringLiteral("Items"), QVariantList{Group(QStringLiteral("G-") + uid, uid)}}})));
        MMacroPreferenceFile::SetBuiltInLibraryFolderForTesting(mLibraries);
        newerAlerts = 0;
        windowReloads = 0;
        MMacroPreferenceFile::EditorHooks hooks;
        hooks.sharingNewerVersionAlert = [this] { ++newerAlerts; };
        hooks.reloadWindows = [this] { ++windowReloads; };
        MMacroPreferenceFile::SetEditorHooks(hooks);
    }
    void TearDown() override
    {
        // What the saves left for the main thread runs against this test's hooks.
        Settle();
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroPreferenceFile::SetBuiltInLibraryFolderForTesting(QString());
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::TearDown();
        RemoveFiles();
        QDir(mLibraries).removeRecursively();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static void RemoveFiles()
    {
        QDir(MMacroPreferenceFile::RevisionsFolder()).removeRecursively();
        QDir(QVPreferences::FolderPath() + QStringLiteral("/Revisions Version 10")).removeRecursively();
        for (const QString& name : QDir(QVPreferences::FolderPath()).entryList({QStringLiteral("Quavrel Macros*")}))
            QFile::remove(QVPreferences::FolderPath() + u'/' + name);
        QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
        QVPreferences::Remove(QVPreferences::kImportedLibrariesID);
    }

    void Settle()
    {
        MMacroPreferenceFile::WaitForIncomingChangesForTesting();
        MMacroPreferenceFile::WaitForSavesToFinish();
        TestSupport::RunPendingEvents();
    }

    static QVariantMap Group(const QString& uid, const QString& name, const QVariantList& macros = {})
    {
        return {{QStringLiteral("Name"), name},
                {QStringLiteral("UID"), uid},
                {QStringLiteral("CreationDate"), 10.0},
                {QStringLiteral("ModificationDate"), 10.0},
                {QStringLiteral("Macros"), macros}};
    }
    static QByteArray MacroFileOf(const QVariantList& groups, const QVariantMap& extra = {})
    {
        QVariantMap root = extra;
        root.insert(QStringLiteral("MacroGroups"), groups);
        return *PlistToData(root);
    }
    // A whole file as this version saves it, with `name` as one group's name.
    static QByteArray CurrentFile(const QString& name, const QString& date = kTodayName,
                                  const QString& version = MMacroDomain::GetOurVersion())
    {
        return MacroFileOf({Group(QStringLiteral("G1"), name)},
                           {{QStringLiteral("MacroPreferencesVersion"), 102},
                            {QStringLiteral("MacroDefaultsVersion"), 102},
                            {QStringLiteral("PreferenceSavedDate"), date},
                            {QStringLiteral("Version"), version}});
    }

    static QString RevisionPath(const QString& name)
    {
        return MMacroPreferenceFile::RevisionsFolder() + u'/' + name + QStringLiteral(".plist");
    }
    static QByteArray Revision(const QString& name) { return TestSupport::ReadFile(RevisionPath(name)); }
    static void WriteRevision(const QString& name, const QByteArray& data)
    {
        QDir().mkpath(MMacroPreferenceFile::RevisionsFolder());
        ASSERT_TRUE(TestSupport::WriteFile(RevisionPath(name), data));
    }
    static QByteArray FileBytes() { return TestSupport::ReadFile(MMacroPreferenceFile::MacroFilePath()); }
    static QString GroupNameIn(const QByteArray& data)
    {
        const auto root = PlistDictionary(*PlistFromData(data));
        for (const QVariant& group : PlistArray(root->value(QStringLiteral("MacroGroups"))).value_or(QVariantList()))
            if (PlistString(PlistDictionary(group)->value(QStringLiteral("UID"))) == QStringLiteral("G1"))
                return PlistString(PlistDictionary(group)->value(QStringLiteral("Name"))).value_or(QString());
        return QString();
    }
    void Rename(const QString& name)
    {
        MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(QStringLiteral("G1"));
        ASSERT_NE(group, nullptr);
        group->SetName(name);
    }

    TestSupport::ScopedTestClock mClock;
    QString mLibraries;
    int newerAlerts = 0;
    int windowReloads = 0;
};

// Names of `count` consecutive days from 1 January 2026.
QStringList DatedNames(int count)
{
    QStringList names;
    for (int day = 0; day < count; ++day)
        names << QDate(2026, 1, 1).addDays(day).toString(QStringLiteral("yyyy_MM_dd"));
    return names;
}

TEST_F(EditorRevisionTest, StartUpCullingKeepsSpecialNamesTodayAndOtherFiles)
{
    struct Case
    {
        const char* name;
        QStringList revisions;
        QStringList remaining;
    };
    const QStringList nine = DatedNames(9);
    const QStringList thirty = DatedNames(30);
    const QStringList special = {"0000_01_04", "9999_01_01"};
    const Case cases[] = {
        {"nine dated and two special: two oldest go", nine + special, special + nine.mid(2)},
        {"thirty dated: three, then down to 21", thirty, thirty.mid(9)},
        {"eight with three special: none go",
         DatedNames(5) + QStringList{"0000_01_01", "0000_01_04", "9999_01_01"},
         QStringList{"0000_01_01", "0000_01_04"} + DatedNames(5) + QStringList{"9999_01_01"}},
        {"seven in all: none go", DatedNames(7), DatedNames(7)},
        {"today is never culled", DatedNames(25) + QStringList{kTodayName},
         DatedNames(25).mid(4) + QStringList{kTodayName}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QDir(MMacroPreferenceFile::RevisionsFolder()).removeRecursively();
        for (const QString& name : c.revisions)
            WriteRevision(name, "x");
        // Files the listing does not accept are never touched.
        const QStringList strangers = {"2020_01_01.plist.bak", "notes.txt", "2020_1_01.plist"};
        for (const QString& name : strangers)
            ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::RevisionsFolder() + u'/' + name, "y"));
        MMacroPreferenceFile::CullRevisions();
        QStringList expected = c.remaining;
        expected.sort();
        EXPECT_EQ(MMacroPreferenceFile::Revisions(MMacroPreferenceFile::RevisionsFolder()), expected);
        for (const QString& name : strangers)
            EXPECT_TRUE(QFileInfo::exists(MMacroPreferenceFile::RevisionsFolder() + u'/' + name)) << name.toStdString();
    }
}

TEST_F(EditorRevisionTest, FirstStartAddsEverythingAndKeepsTheFirstContent)
{
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    const QByteArray first = FileBytes();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(mDomain->GetMacroPreferencesVersion(), 102u);
    EXPECT_EQ(mDomain->GetMacroDefaultsVersion(), 102u);
    EXPECT_NE(mDomain->GetDefaultMacroGroup(), nullptr);
    for (const QString& uid : kAdditionUIDs)
    {
        EXPECT_NE(MMacroSerializedObject::FindObjectByUID(QStringLiteral("G-") + uid), nullptr) << uid.toStdString();
        EXPECT_TRUE(QVPreferences::Get(QVPreferences::kImportedLibrariesID).contains(uid)) << uid.toStdString();
    }
    EXPECT_EQ(Revision("0000_01_04"), first);
    EXPECT_EQ(Revision("9999_01_01"), first);
    // A start without a file carries the "before this version" date: no dated revision.
    EXPECT_EQ(MMacroPreferenceFile::Revisions(MMacroPreferenceFile::RevisionsFolder()),
              (QStringList{"0000_01_04", "9999_01_01"}));

    // The next start asks for "0000_01_04" again and leaves it, and drops "9999_01_02".
    WriteRevision("9999_01_02", "before a revert");
    MMacroPreferenceFile::ResetEditorForTesting();
    MacroTests::ModelTest::TearDown();
    MacroTests::ModelTest::SetUp();
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), CurrentFile("Second")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    EXPECT_EQ(Revision("0000_01_04"), first);
    EXPECT_EQ(GroupNameIn(Revision("9999_01_01")), QStringLiteral("Second"));
    EXPECT_FALSE(QFileInfo::exists(RevisionPath("9999_01_02")));
}

TEST_F(EditorRevisionTest, OlderFilesAreUpgradedBackedUpAndGetTheirAdditions)
{
    struct Case
    {
        const char* name;
        int preferencesVersion;
        int defaultsVersion;
        QStringList added; // the rest are only marked imported
    };
    const Case cases[] = {
        {"version 60", 60, 60, {"Clipboard Filters", "All Macros Smart Group", "Enabled Macros Smart Group"}},
        {"version 40 with defaults 1 counts as 43", 40, 1,
         {"Clipboard Filters", "All Macros Smart Group", "Enabled Macros Smart Group", "Trigger Macro by Name",
          "Record Quick Macros", "Activate Application Launcher"}},
        {"version 40 with defaults 2 counts as 44", 40, 2,
         {"Clipboard Filters", "All Macros Smart Group", "Enabled Macros Smart Group", "Trigger Macro by Name",
          "Record Quick Macros"}},
        {"version 39 with defaults counts as 35", 39, 5, kAdditionUIDs.mid(0, 8)},
        {"version 39 without defaults counts as 0", 39, 0, kAdditionUIDs},
        {"version 102: nothing", 102, 102, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QByteArray old = MacroFileOf({Group(QStringLiteral("G1"), QStringLiteral("Mine"))},
                                           {{QStringLiteral("MacroPreferencesVersion"), c.preferencesVersion},
                                            {QStringLiteral("MacroDefaultsVersion"), c.defaultsVersion},
                                            {QStringLiteral("PreferenceSavedDate"), kTodayName}});
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), old));
        QVPreferences::Set(QVPreferences::kRecacheHelpIndexDateID, qint64(5));
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();
        EXPECT_EQ(mDomain->GetMacroPreferencesVersion(), 102u);
        for (const QString& uid : kAdditionUIDs)
        {
            const bool added = c.added.contains(uid);
            EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(QStringLiteral("G-") + uid) != nullptr, added)
                << uid.toStdString();
            EXPECT_TRUE(QVPreferences::Get(QVPreferences::kImportedLibrariesID).contains(uid)) << uid.toStdString();
        }
        const QString backup = QVPreferences::FilePath(QStringLiteral("Quavrel Macros Saved Version 10.plist"));
        if (c.preferencesVersion < 102)
        {
            EXPECT_EQ(TestSupport::ReadFile(backup), old);
            EXPECT_FALSE(QVPreferences::Exists(QVPreferences::kRecacheHelpIndexDateID));
            EXPECT_NE(FileBytes(), old);
        }
        else
        {
            EXPECT_FALSE(QFileInfo::exists(backup));
            EXPECT_TRUE(QVPreferences::Exists(QVPreferences::kRecacheHelpIndexDateID));
        }
    }
}

TEST_F(EditorRevisionTest, TheFirstSaveOfADayKeepsThePreviousDay)
{
    struct Case
    {
        const char* name;
        QString savedDate;
        bool datedRevision;
    };
    const Case cases[] = {
        {"saved earlier today", kTodayName, false},
        {"saved yesterday", QStringLiteral("2026_12_18"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QByteArray loaded = CurrentFile("Loaded", c.savedDate);
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), loaded));
        MMacroPreferenceFile::InitialLoadAllMacros();
        Rename("First edit");
        MMacroPreferenceFile::SaveAllMacros();
        Settle();
        Rename("Second edit");
        MMacroPreferenceFile::SaveAllMacros();
        Settle();
        EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("Second edit"));
        EXPECT_EQ(QFileInfo::exists(RevisionPath(c.savedDate)), c.datedRevision);
        if (c.datedRevision)
        {
            EXPECT_EQ(Revision(c.savedDate), loaded);
        }
        EXPECT_FALSE(QFileInfo::exists(RevisionPath(kTodayName)));
        EXPECT_EQ(mDomain->GetSavedDate(), kTodayName);
    }
}

TEST_F(EditorRevisionTest, RevertingTwiceRestoresAndTheMenuListsInOrder)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), CurrentFile("At start")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Rename("Edited");
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    const QByteArray edited = FileBytes();

    MMacroPreferenceFile::RevertToRevision(QStringLiteral("9999_01_01"));
    Settle();
    EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("At start"));
    EXPECT_EQ(Revision("9999_01_02"), edited);
    EXPECT_EQ(windowReloads, 1);
    MMacroPreferenceFile::RevertToRevision(QStringLiteral("9999_01_02"));
    Settle();
    EXPECT_EQ(FileBytes(), edited);
    EXPECT_EQ(MMacroPreferenceFile::SavedData(), edited);

    // A name the listing would not give, or with no file, does nothing.
    for (const char* name : {"9999_01_07", "../Quavrel Macros", ""})
    {
        MMacroPreferenceFile::RevertToRevision(QString::fromLatin1(name));
        Settle();
        EXPECT_EQ(FileBytes(), edited) << name;
    }

    for (const char* name : {"2026_03_04", "0000_01_01", "2025_11_30", "9999_01_03"})
        WriteRevision(QString::fromLatin1(name), "x");
    std::vector<std::pair<QString, bool>> entries;
    for (const auto& entry : MMacroPreferenceFile::FillRevertMenu())
        entries.emplace_back(entry.separator ? QStringLiteral("-") : entry.name, entry.separator);
    const std::vector<std::pair<QString, bool>> expected = {
        {"2025_11_30", false}, {"2026_03_04", false}, {"9999_01_01", false}, {"9999_01_02", false},
        {"9999_01_03", false}, {"-", true},           {"0000_01_01", false}, {"0000_01_04", false}};
    EXPECT_EQ(entries, expected);
    const auto titled = MMacroPreferenceFile::FillRevertMenu();
    EXPECT_EQ(titled[0].title, QStringLiteral("November 30, 2025"));
    EXPECT_EQ(titled[1].title, QStringLiteral("March 4, 2026"));
    EXPECT_FALSE(titled[2].title.isEmpty());
}

TEST_F(EditorRevisionTest, TheSemaphoreNameIsMadeOnceFromSixtyTwoCharacters)
{
    QVPreferences::Remove(QVPreferences::kMacroSharingLockSemaphoreNameID);
    MMacroSharedIncomingFileLock::InitializeSharingLockSemaphoreName();
    const QString name = QVPreferences::Get(QVPreferences::kMacroSharingLockSemaphoreNameID);
    EXPECT_EQ(name.size(), 14);
    EXPECT_TRUE(name.startsWith(QLatin1String("/QV")));
    MMacroSharedIncomingFileLock::InitializeSharingLockSemaphoreName();
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kMacroSharingLockSemaphoreNameID), name);

    const unsigned char draws[11] = {0, 9, 10, 35, 36, 61, 62, 71, 72, 97, 98};
    EXPECT_EQ(MMacroSharedIncomingFileLock::SemaphoreNameFromDraws(draws), QStringLiteral("/QV09AZaz09AZa"));
}

class EditorSharingTest : public EditorRevisionTest
{
protected:
    void SetUp() override
    {
        EditorRevisionTest::SetUp();
        mSyncFile = QDir::tempPath() + QStringLiteral("/Shared/Macros.qvsync");
        QDir().mkpath(QFileInfo(mSyncFile).absolutePath());
        QFile::remove(mSyncFile);
    }
    // The engine's part: the incoming file, then the announcement.
    void Incoming(const QByteArray& data)
    {
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::SharedIncomingFilePath(), data));
        MMacroPreferenceFile::ProcessSharingIncomingChange();
        Settle();
    }
    QString mSyncFile;
};

TEST_F(EditorSharingTest, OpeningRefusesWhatItCannotTake)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), CurrentFile("Local")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    const QByteArray local = FileBytes();
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file;
        const char* result;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "failed to read file"},
        {"not a property list", QByteArray("not a macro file"), "failed to read file"},
        {"a property list but not a macro file", *PlistToData(QVariantMap{{"Version", "1.0"}}), "failed to read file"},
        {"from a newer version", CurrentFile("Newer", kTodayName, QStringLiteral("99.0")),
         "shared file is from a newer version"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(mSyncFile);
        if (c.file)
        {
            ASSERT_TRUE(TestSupport::WriteFile(mSyncFile, *c.file));
        }
        EXPECT_EQ(MMacroSharing::StartSharingOpen(mSyncFile), QString::fromLatin1(c.result));
        Settle();
        EXPECT_FALSE(MMacroSharing::IsSharing());
        EXPECT_EQ(FileBytes(), local);
    }

    const QByteArray shared = CurrentFile("From the sync file");
    ASSERT_TRUE(TestSupport::WriteFile(mSyncFile, shared));
    EXPECT_EQ(MMacroSharing::StartSharingOpen(mSyncFile), QString());
    EXPECT_TRUE(MMacroSharing::IsSharing());
    EXPECT_EQ(FileBytes(), shared);
    MMacroSharing::StopSharing();
    EXPECT_FALSE(MMacroSharing::IsSharing());
}

TEST_F(EditorSharingTest, IncomingChangesReplaceLocalEditsOnceAndSkipWhatWasSeen)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), CurrentFile("Local")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Rename("Local edit");
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    MMacroSharing::StartSharingCreate(mSyncFile);
    Settle();
    ASSERT_TRUE(MMacroSharing::IsSharing());
    const QByteArray localEdit = FileBytes();
    EXPECT_EQ(TestSupport::ReadFile(mSyncFile), localEdit);

    {
        // Our own last save, come back: seen already.
        const ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("display")}});
        Incoming(localEdit);
        EXPECT_TRUE(log.Lines().contains(QStringLiteral("Ignoring shared file we have already seen")));
        EXPECT_FALSE(QFileInfo::exists(RevisionPath("9999_01_03")));
        EXPECT_FALSE(QFileInfo::exists(MMacroPreferenceFile::SharedIncomingFilePath()));
        EXPECT_EQ(windowReloads, 0);
    }

    const QByteArray first = CurrentFile("Remote one");
    Incoming(first);
    EXPECT_EQ(FileBytes(), first);
    EXPECT_EQ(Revision("9999_01_03"), localEdit);
    // A change from the sync file is not copied back to it.
    EXPECT_EQ(TestSupport::ReadFile(mSyncFile), localEdit);
    EXPECT_EQ(windowReloads, 1);

    const QByteArray second = CurrentFile("Remote two");
    Incoming(second);
    EXPECT_EQ(FileBytes(), second);
    EXPECT_EQ(Revision("9999_01_03"), localEdit);

    // Something that is not a macro file is never saved over the macro file.
    Incoming("garbage");
    EXPECT_EQ(FileBytes(), second);
}

// The reload after an incoming change loads what was last saved: the incoming file, or a local
// save made after it and before the reload.
TEST_F(EditorSharingTest, TheReloadLoadsTheLastSavedFile)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), CurrentFile("Local")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    MMacroSharing::StartSharingCreate(mSyncFile);
    Settle();
    const auto loadedName = [] {
        const MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(QStringLiteral("G1"));
        return group ? group->GetName() : QString();
    };

    MMacroPreferenceFile::EditorHooks hooks;
    hooks.reloadWindows = [this] {
        ++windowReloads;
        MMacroPreferenceFile::ReloadAllMacros();
    };
    MMacroPreferenceFile::SetEditorHooks(hooks);
    Incoming(CurrentFile("Remote one"));
    EXPECT_EQ(windowReloads, 1);
    EXPECT_EQ(loadedName(), QStringLiteral("Remote one"));

    // The reload comes only after a local edit was saved over the incoming file.
    hooks.reloadWindows = [this] { ++windowReloads; };
    MMacroPreferenceFile::SetEditorHooks(hooks);
    Incoming(CurrentFile("Remote two"));
    EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("Remote two"));
    Rename("Local after");
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    MMacroPreferenceFile::ReloadAllMacros();
    EXPECT_EQ(loadedName(), QStringLiteral("Local after"));
    EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("Local after"));
}

TEST_F(EditorSharingTest, ANewerSyncFileHoldsTheExchangeBack)
{
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), CurrentFile("Local")));
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    MMacroSharing::StartSharingCreate(mSyncFile);
    Settle();
    const QByteArray newer = CurrentFile("Newer", kTodayName, QStringLiteral("99.0"));
    Incoming(newer);
    EXPECT_EQ(newerAlerts, 1);
    EXPECT_TRUE(MMacroPreferenceFile::SharingDisabledBecauseOfNewerVersion());
    EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("Local"));

    // Local saves still write the macro file, and leave the sync file alone.
    ASSERT_TRUE(TestSupport::WriteFile(mSyncFile, newer));
    Rename("Edited while held");
    MMacroPreferenceFile::SaveAllMacros();
    Settle();
    EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("Edited while held"));
    EXPECT_EQ(TestSupport::ReadFile(mSyncFile), newer);
    // Incoming changes are ignored without a word.
    Incoming(CurrentFile("Remote"));
    EXPECT_EQ(GroupNameIn(FileBytes()), QStringLiteral("Edited while held"));
    EXPECT_EQ(newerAlerts, 1);

    // A start-up with the newer sync file loads the local file and shows the alert.
    MMacroPreferenceFile::ResetEditorForTesting();
    MMacroPreferenceFile::EditorHooks hooks;
    hooks.sharingNewerVersionAlert = [this] { ++newerAlerts; };
    MMacroPreferenceFile::SetEditorHooks(hooks);
    MacroTests::ModelTest::TearDown();
    MacroTests::ModelTest::SetUp();
    MMacroPreferenceFile::InitialLoadAllMacros();
    Settle();
    EXPECT_EQ(newerAlerts, 2);
    EXPECT_EQ(GroupNameIn(MMacroPreferenceFile::SavedData()), QStringLiteral("Edited while held"));

    // Creating a sync file anew lets the exchange go on.
    MMacroSharing::StopSharing();
    MMacroSharing::StartSharingCreate(mSyncFile);
    Settle();
    EXPECT_FALSE(MMacroPreferenceFile::SharingDisabledBecauseOfNewerVersion());
    EXPECT_EQ(TestSupport::ReadFile(mSyncFile), FileBytes());
}
} // namespace

namespace
{
TEST_F(EditorSharingTest, StartUpTakesTheSyncFileOnlyWhenItIsAMacroFileOfNoNewerVersion)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> sync;
        bool takesSync;
        int alerts;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, 0},
        {"not a property list", QByteArray("garbage"), false, 0},
        {"a dictionary without groups", *PlistToData(QVariantMap{{"Version", "0.1"}}), false, 0},
        {"from a newer version", CurrentFile("Remote", kTodayName, QStringLiteral("99.0")), false, 1},
        {"a macro file of this version", CurrentFile("Remote"), true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QByteArray local = CurrentFile("Local");
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), local));
        if (c.sync)
        {
            ASSERT_TRUE(TestSupport::WriteFile(mSyncFile, *c.sync));
        }
        QVPreferences::Set(QVPreferences::kMacroSharingFileID, mSyncFile);
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::SharedIncomingFilePath(), "left over"));
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();
        EXPECT_FALSE(QFileInfo::exists(MMacroPreferenceFile::SharedIncomingFilePath()));
        EXPECT_EQ(GroupNameIn(MMacroPreferenceFile::SavedData()), c.takesSync ? "Remote" : "Local");
        EXPECT_EQ(newerAlerts, c.alerts);
        // Nothing but a save of our own replaces either file.
        EXPECT_EQ(FileBytes(), local);
        EXPECT_EQ(TestSupport::ReadFile(mSyncFile), c.sync.value_or(QByteArray()));
    }
}
} // namespace

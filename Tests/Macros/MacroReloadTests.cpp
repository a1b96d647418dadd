#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "MFramework/RemoteTriggerMonitor.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroFilesSeen.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSearchRecords.h"
#include "Macros/MMacroSharing.h"
#include "Macros/MUIDEverSeen.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "LogTestSupport.h"

namespace
{

using MacroTests::ModelTest;

QByteArray MacroFile(const QString& groupUID, const QString& macroName)
{
    const QVariantMap macro{{QStringLiteral("Name"), macroName},
                            {QStringLiteral("UID"), groupUID + QStringLiteral("-M")},
                            {QStringLiteral("Triggers"), QVariantList()},
                            {QStringLiteral("Actions"), QVariantList()}};
    const QVariantMap group{{QStringLiteral("Name"), groupUID},
                            {QStringLiteral("UID"), groupUID},
                            {QStringLiteral("Macros"), QVariantList{macro}}};
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}}});
}

bool HasGroup(const char* uid)
{
    return MMacroSerializedObject::FindMacroGroupByUID(QString::fromLatin1(uid)) != nullptr;
}

// The fixture's macro file with `groups` more groups of `perGroup` macros each, whose actions
// (nested ones among them) share their texts across groups as a real file's do.
QVariantMap LargeMacroFile(int groups, int perGroup)
{
    QVariantMap root = MacroTests::LoadPlistFixture(QStringLiteral("Macros/FullMacroFile.plist"));
    QVariantList all = PlistArray(root.value(QStringLiteral("MacroGroups"))).value_or(QVariantList());
    const auto text = [](int n) { return QStringLiteral("Set %1 to %2").arg(n % 7).arg(n % 3); };
    for (int g = 0; g < groups; ++g)
    {
        QVariantList macros;
        for (int m = 0; m < perGroup; ++m)
        {
            const int n = g * perGroup + m;
            const QVariantMap insert{{"MacroActionType", "InsertText"}, {"Action", "ByPasting"}, {"Text", text(n)}};
            const QVariantMap setText{{"MacroActionType", "SetVariableToText"}, {"Variable", "Input"},
                                      {"Text", text(n + 1)}};
            const QVariantMap condition{{"ConditionType", "Variable"}, {"Variable", "Input"},
                                        {"VariableConditionType", "Contains"}, {"VariableValue", "alpha"}};
            const QVariantMap ifThen{{"MacroActionType", "IfThenElse"},
                                     {"Conditions", QVariantMap{{"ConditionList", QVariantList{condition}},
                                                                {"ConditionListMatch", "All"}}},
                                     {"ThenActions", QVariantList{insert}},
                                     {"ElseActions", QVariantList{setText, insert}}};
            const QVariantMap group{{"MacroActionType", "Group"}, {"Actions", QVariantList{ifThen, setText}}};
            const QVariantMap trigger{{"MacroTriggerType", "HotKey"}, {"KeyCode", n % 120}, {"Modifiers", 256},
                                      {"FireType", "Pressed"}};
            macros.append(QVariantMap{{"Name", QStringLiteral("Macro %1").arg(n)},
                                      {"UID", QStringLiteral("LARGE-M-%1").arg(n)},
                                      {"Triggers", QVariantList{trigger}},
                                      {"Actions", QVariantList{insert, group, setText}}});
        }
        all.append(QVariantMap{{"Name", QStringLiteral("Group %1").arg(g)},
                               {"UID", QStringLiteral("LARGE-G-%1").arg(g)},
                               {"Macros", macros}});
    }
    // An element that is no group costs only itself.
    all.append(QStringLiteral("not a group"));
    root.insert(QStringLiteral("MacroGroups"), all);
    root.insert(QStringLiteral("MacroDefaultsVersion"), 3);
    root.insert(QStringLiteral("MacroPreferencesVersion"), 2);
    root.insert(QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_16"));
    root.insert(QStringLiteral("PreferenceSaveUUID"), QStringLiteral("LARGE-ROOT-UUID"));
    return root;
}

// What the domain holds, for comparing two loads.
QVariantMap DomainContents(const MMacroDomain& domain)
{
    int smartGroups = 0;
    MMacroDomain::DoForEveryMacroSmartGroup([&](MMacroSmartGroup*) { ++smartGroups; });
    int registered = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) { registered += macro->TriggersRegistered(); });
    return {{"groups", domain.CreateAllMacroList()},
            {"smart groups", smartGroups},
            {"registered", registered},
            {"defaults version", domain.GetMacroDefaultsVersion()},
            {"preferences version", domain.GetMacroPreferencesVersion()},
            {"saved date", domain.GetSavedDate()},
            {"load UUID", MMacroDomain::LastLoadUUID().value_or(QStringLiteral("(none)"))}};
}

// Calls back once from inside the reload, while the domain is being adjusted.
class ReenteringManager : public TStandInTriggerManager
{
public:
    explicit ReenteringManager(std::function<void()> call) : TStandInTriggerManager(kTriggerTypeMIDI), mCall(std::move(call)) {}
    void DidAdjustMacros() override
    {
        if (auto call = std::exchange(mCall, nullptr))
            call();
    }

private:
    std::function<void()> mCall;
};

class ReloadTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        MMacroFilesSeen::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
        QFile::remove(MMacroPreferenceFile::MacroFilePath());
        QFile::remove(MMacroPreferenceFile::SharedIncomingFilePath());
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
        ModelTest::TearDown();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(TestSupport::WriteFile(path, bytes));
        ::chmod(path.toLocal8Bit().constData(), 0600);
    }
};

TEST_F(ReloadTest, ABrokenFileKeepsTheLoadedMacrosAndALaterGoodFileLoads)
{
    const QByteArray first = MacroFile(QStringLiteral("G-FIRST"), QStringLiteral("First"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&first);
    ASSERT_TRUE(HasGroup("G-FIRST"));

    // A root the domain refuses: an array, and a dictionary without groups.
    for (const QVariant& root : {QVariant(QVariantList{}), QVariant(QVariantMap{{QStringLiteral("X"), 1}})})
    {
        const QByteArray broken = *PlistToData(root);
        MMacroPreferenceFile::LoadOrReloadAllMacros(&broken);
        EXPECT_TRUE(HasGroup("G-FIRST"));
        EXPECT_TRUE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("G-FIRST-M"))->TriggersRegistered());
        EXPECT_FALSE(MMacroPreferenceFile::IsReloading());
        EXPECT_EQ(RemoteTriggerMonitor::DeferralDepth(), 0);
    }

    const QByteArray second = MacroFile(QStringLiteral("G-SECOND"), QStringLiteral("Second"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&second);
    EXPECT_FALSE(HasGroup("G-FIRST"));
    EXPECT_TRUE(HasGroup("G-SECOND"));

    // Bytes that are no property list at all empty the domain.
    const QByteArray garbage("not a property list");
    MMacroPreferenceFile::LoadOrReloadAllMacros(&garbage);
    EXPECT_FALSE(HasGroup("G-SECOND"));
}

// A reload that comes while the previous file's tree is still being freed parses elsewhere
// rather than wait for it; what it loads, and how a bad file fails, stay the same.
TEST_F(ReloadTest, AReloadWhileTheLastFileIsStillBeingFreedLoadsAndFailsAlike)
{
    // Holds the release queue until let go; let go at the latest when the test ends.
    struct Hold
    {
        std::promise<void> promise;
        std::atomic<bool> released = false;
        void LetGo()
        {
            if (!released.exchange(true))
                promise.set_value();
        }
        ~Hold()
        {
            LetGo();
            MMacroPreferenceFile::WaitForReleasedFilesForTesting();
        }
    } hold;
    MMacroPreferenceFile::RunWhereFilesAreReleasedForTesting([held = hold.promise.get_future().share()] { held.wait(); });

    const QByteArray first = MacroFile(QStringLiteral("G-FIRST"), QStringLiteral("First"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&first);
    ASSERT_TRUE(HasGroup("G-FIRST"));

    const QByteArray garbage("not a property list");
    MMacroPreferenceFile::LoadOrReloadAllMacros(&garbage);
    EXPECT_FALSE(HasGroup("G-FIRST"));

    const QByteArray second = MacroFile(QStringLiteral("G-SECOND"), QStringLiteral("Second"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&second);
    EXPECT_TRUE(HasGroup("G-SECOND"));
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(QStringLiteral("G-SECOND-M"));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetName(), QStringLiteral("Second"));
    EXPECT_TRUE(macro->TriggersRegistered());

    // Both parse queues' trees held: the next reload reads the file whole on the main thread.
    const QByteArray third = MacroFile(QStringLiteral("G-THIRD"), QStringLiteral("Third"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&third);
    EXPECT_FALSE(HasGroup("G-SECOND"));
    EXPECT_TRUE(HasGroup("G-THIRD"));

    // Trees from every side still held: the next reload waits for them to go, then loads.
    const QByteArray fourth = MacroFile(QStringLiteral("G-FOURTH"), QStringLiteral("Fourth"));
    std::thread letGo([&hold] { hold.LetGo(); });
    MMacroPreferenceFile::LoadOrReloadAllMacros(&fourth);
    letGo.join();
    EXPECT_FALSE(HasGroup("G-THIRD"));
    EXPECT_TRUE(HasGroup("G-FOURTH"));
}

// A binary file's groups are built while the rest of it is still being read: the model is the
// one the whole file makes, whether it fills an empty domain or replaces a loaded one.
TEST_F(ReloadTest, AFileBuiltWhileReadLoadsAsTheWholeFileDoes)
{
    const QVariantMap root = LargeMacroFile(30, 20);
    const QByteArray file = *PlistToData(root);
    const QByteArray first = MacroFile(QStringLiteral("G-FIRST"), QStringLiteral("First"));
    for (const QByteArray* before : {static_cast<const QByteArray*>(nullptr), &first})
    {
        SCOPED_TRACE(before ? "replacing a loaded model" : "into an empty model");
        mDomain->Empty();
        if (before)
            MMacroPreferenceFile::LoadOrReloadAllMacros(before);
        MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
        const QVariantMap streamed = DomainContents(*mDomain);
        EXPECT_FALSE(HasGroup("G-FIRST"));
        ASSERT_TRUE(HasGroup("LARGE-G-29"));

        mDomain->LoadFromPropertyList(root, std::nullopt);
        MMacroDomain::AddInternalMacros();
        mDomain->AdjustMacrosForFrontApp();
        const QVariantMap whole = DomainContents(*mDomain);
        EXPECT_EQ(MacroTests::FirstDifference(streamed, whole), QString());
        EXPECT_GE(streamed.value("registered").toInt(), 30 * 20);
        EXPECT_EQ(streamed.value("load UUID"), QStringLiteral("LARGE-ROOT-UUID"));
        EXPECT_EQ(streamed.value("defaults version").toInt(), 3);
    }
}

// Damage found after the first groups were built leaves no macros, as damage found before any
// was built always has: the groups built from the file's first part are dropped unregistered.
TEST_F(ReloadTest, AFileDamagedAfterItsFirstGroupsLeavesNoMacros)
{
    ScopedLogPreferences logging({});
    QVariantMap root = LargeMacroFile(20, 5);
    QVariantList groups = *PlistArray(root.value(QStringLiteral("MacroGroups")));
    QVariantMap last = *PlistDictionary(groups[groups.size() - 2]);
    last.insert(QStringLiteral("Name"), QStringLiteral("THE-DAMAGED-GROUP-NAME"));
    groups[groups.size() - 2] = last;
    root.insert(QStringLiteral("MacroGroups"), groups);
    QByteArray file = *PlistToData(root);
    // The name's marker (a long ASCII text: marker, length marker, length) becomes one of no kind.
    const qsizetype name = file.indexOf("THE-DAMAGED-GROUP-NAME");
    ASSERT_GT(name, 2);
    ASSERT_EQ(quint8(file[name - 3]), 0x5F);
    file[name - 3] = char(0x70);

    const QByteArray first = MacroFile(QStringLiteral("G-FIRST"), QStringLiteral("First"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&first);
    ASSERT_TRUE(HasGroup("G-FIRST"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    EXPECT_FALSE(HasGroup("G-FIRST"));
    EXPECT_FALSE(HasGroup("LARGE-G-0"));
    int macros = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro*) { ++macros; });
    EXPECT_EQ(macros, 0);
    QStringList said;
    for (const QString& line : ScopedLogPreferences::Lines())
        if (line.endsWith(QStringLiteral("): no macros are active")))
            said << line;
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("malformed"))) << said[0].toStdString();
    EXPECT_FALSE(MMacroPreferenceFile::IsReloading());
    EXPECT_EQ(RemoteTriggerMonitor::DeferralDepth(), 0);

    // And a good file loads after it.
    MMacroPreferenceFile::LoadOrReloadAllMacros(&first);
    EXPECT_TRUE(HasGroup("G-FIRST"));
}

TEST_F(ReloadTest, AFileThatCannotBeReadSaysWhichAndWhyAtEveryReload)
{
    ScopedLogPreferences logging({});
    const QString path = MMacroPreferenceFile::MacroFilePath();
    MMacroPreferenceFile::LoadOrReloadAllMacros(nullptr);
    Write(path, QByteArray("bplist00 damaged"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(nullptr);

    QStringList said;
    for (const QString& line : ScopedLogPreferences::Lines())
        if (line.startsWith(QStringLiteral("The macro file ")))
            said << line;
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : said)
    {
        EXPECT_TRUE(line.contains(path)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("): no macros are active"))) << line.toStdString();
    }
    // The reason: first that the file is missing, then what the parser refused.
    EXPECT_FALSE(said[0].contains(QStringLiteral("()")));
    EXPECT_FALSE(said[1].contains(QStringLiteral("()")));
    EXPECT_NE(said[0], said[1]);
}

TEST_F(ReloadTest, AReloadAskedForDuringAReloadRunsAfterwards)
{
    const QByteArray first = MacroFile(QStringLiteral("G-FIRST"), QStringLiteral("First"));
    const QByteArray later = MacroFile(QStringLiteral("G-LATER"), QStringLiteral("Later"));
    int reentered = 0;
    TTriggerManagerDomain::SetTriggerManagerOfType(kTriggerTypeMIDI, std::make_unique<ReenteringManager>([&] {
                                                       ++reentered;
                                                       MMacroPreferenceFile::LoadOrReloadAllMacros(&later);
                                                   }));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&first);
    EXPECT_EQ(reentered, 1);
    EXPECT_FALSE(HasGroup("G-FIRST"));
    EXPECT_TRUE(HasGroup("G-LATER"));
    EXPECT_FALSE(MMacroPreferenceFile::IsReloading());
}

TEST_F(ReloadTest, ReloadingTheSameFileRecordsNoNewUIDsPerMacro)
{
    QVariantList macros;
    for (int i = 0; i < 50; ++i)
        macros.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("M%1").arg(i)},
                                  {QStringLiteral("UID"), QStringLiteral("UID-%1").arg(i)},
                                  {QStringLiteral("Triggers"), QVariantList()},
                                  {QStringLiteral("Actions"), QVariantList()}});
    const QByteArray file = *PlistToData(QVariantMap{
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("G")},
                                  {QStringLiteral("UID"), QStringLiteral("G-UID")},
                                  {QStringLiteral("Macros"), macros}}}}});
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    const qsizetype before = MUIDEverSeen::AllSeen().size();
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    // The engine reloads after every save: what it records must not grow with the file.
    EXPECT_LT(MUIDEverSeen::AllSeen().size() - before, 10);
    EXPECT_TRUE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("UID-49")));
}

TEST_F(ReloadTest, WithoutDataTheIncomingFileServesOnlyWhileSharing)
{
    Write(MMacroPreferenceFile::MacroFilePath(), MacroFile(QStringLiteral("G-MAIN"), QStringLiteral("Main")));
    Write(MMacroPreferenceFile::SharedIncomingFilePath(), MacroFile(QStringLiteral("G-SHARED"), QStringLiteral("Shared")));

    MMacroPreferenceFile::LoadOrReloadAllMacros();
    EXPECT_TRUE(HasGroup("G-MAIN"));

    QVPreferences::Set(QVPreferences::kMacroSharingFileID, TestSupport::TestRoot() + QStringLiteral("/sync.qvsync"));
    MMacroPreferenceFile::LoadOrReloadAllMacros();
    EXPECT_TRUE(HasGroup("G-SHARED"));

    QFile::remove(MMacroPreferenceFile::SharedIncomingFilePath());
    MMacroPreferenceFile::LoadOrReloadAllMacros();
    EXPECT_TRUE(HasGroup("G-MAIN"));

    // No file at all: an empty domain.
    QFile::remove(MMacroPreferenceFile::MacroFilePath());
    MMacroPreferenceFile::LoadOrReloadAllMacros();
    EXPECT_FALSE(HasGroup("G-MAIN"));
}

// The names of the macros that `query` finds through their kept records, as a search does.
QStringList FoundByKeptRecords(const QString& query)
{
    StringSearcher searcher(query);
    QStringList names;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (macro->MatchesTextSearch(searcher))
            names << macro->GetName();
    });
    return names;
}

// The same with every macro described afresh: what the kept records must answer.
QStringList FoundDescribingAfresh(const QString& query)
{
    const StringSearcher searcher(query);
    QStringList names;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        StringSearchee record;
        macro->AddMatchStrings(record);
        if (searcher.Matches(record))
            names << macro->GetName();
    });
    return names;
}

size_t MacroCount()
{
    size_t count = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro*) { ++count; });
    return count;
}

TEST_F(ReloadTest, EveryMacrosSearchRecordIsMadeAfterALoadWithoutASearch)
{
    const QByteArray file = *PlistToData(LargeMacroFile(4, 10));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    // Not inside the reload: its caller's reply goes first.
    EXPECT_TRUE(MMacroSearchRecords::IsBuilding());
    EXPECT_EQ(MMacroSearchRecords::LastBuild().filled, 0u);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !MMacroSearchRecords::IsBuilding(); }));
    const size_t macros = MacroCount();
    ASSERT_GT(macros, 40u);
    EXPECT_EQ(MMacroSearchRecords::LastBuild().filled, macros);
    size_t stale = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) { stale += macro->PrepareSearchRecord(); });
    EXPECT_EQ(stale, 0u);
    EXPECT_EQ(FoundByKeptRecords(QStringLiteral("\"macro 17\"")), QStringList{"Macro 17"});
}

TEST_F(ReloadTest, ASearchWhileRecordsAreMadeFindsWhatFreshDescriptionsFind)
{
    struct SlicesOfThree
    {
        SlicesOfThree() { MMacroSearchRecords::SetRecordsPerSliceForTesting(3); }
        ~SlicesOfThree() { MMacroSearchRecords::SetRecordsPerSliceForTesting(0); }
    } slices;
    const QStringList queries{QStringLiteral("macro 1"), QStringLiteral("\"set 3 to\" g:group"),
                              QStringLiteral("-macro"), QStringLiteral("g:\"group 2\" n:7"),
                              QStringLiteral("zebra")};
    const auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const QString& query : queries)
        {
            SCOPED_TRACE(query.toStdString());
            EXPECT_EQ(FoundByKeptRecords(query), FoundDescribingAfresh(query));
        }
    };
    const QByteArray file = *PlistToData(LargeMacroFile(4, 10));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    // One pass of the loop's posted work runs one slice: a slice posted from a slice waits for
    // the next pass, after whatever else the loop holds.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(MMacroSearchRecords::IsBuilding());
    EXPECT_EQ(MMacroSearchRecords::LastBuild().slices, 2u);
    EXPECT_EQ(MMacroSearchRecords::LastBuild().filled, 6u);
    compare("part of the records made");

    // A change between two slices, and a reload while they run.
    MMacro* renamed = MMacroSerializedObject::FindMacroByUID(QStringLiteral("LARGE-M-5"));
    ASSERT_NE(renamed, nullptr);
    renamed->SetName(QStringLiteral("Renamed Zebra"));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(MMacroSearchRecords::IsBuilding());
    compare("a macro renamed while they are made");
    EXPECT_EQ(FoundByKeptRecords(QStringLiteral("zebra")), QStringList{"Renamed Zebra"});
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    EXPECT_EQ(MMacroSearchRecords::LastBuild().filled, 0u);
    compare("reloaded while they are made");
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !MMacroSearchRecords::IsBuilding(); }));
    compare("every record made");
    EXPECT_TRUE(FoundByKeptRecords(QStringLiteral("zebra")).isEmpty());
}

// The model a reload replaces is freed after it, in the idle slices; until then it must take no
// part: its triggers out of the managers, its UIDs free for the new model's objects.
TEST_F(ReloadTest, TheReplacedModelTakesNoPartUntilItIsFreed)
{
    QStringList log;
    TTriggerManagerDomain::SetTriggerManagerOfType(kTriggerTypeHotKey,
                                                   std::make_unique<MacroTests::RecordingTriggerManager>(&log));
    const QByteArray file = *PlistToData(LargeMacroFile(3, 10));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !MMacroSearchRecords::IsBuilding(); }));
    const auto live = [&] { return log.count(QStringLiteral("insert")) - log.count(QStringLiteral("remove")); };
    const qsizetype triggers = live();
    ASSERT_GE(triggers, 30);
    const MMacro* before = MMacroSerializedObject::FindMacroByUID(QStringLiteral("LARGE-M-7"));
    ASSERT_NE(before, nullptr);
    const QVariantMap contents = DomainContents(*MMacroDomain::Get());

    const auto uidsTaken = [] { return TestSupport::LogLines().filter(QStringLiteral("UIDInUse")).size(); };
    const qsizetype takenBefore = uidsTaken();
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    EXPECT_GT(MMacroDomain::Get()->RetiredGroupCountForTesting(), 0u);
    EXPECT_EQ(live(), triggers);
    const MMacro* after = MMacroSerializedObject::FindMacroByUID(QStringLiteral("LARGE-M-7"));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetOwningGroup(), MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("LARGE-G-0")));
    EXPECT_EQ(DomainContents(*MMacroDomain::Get()), contents);
    // No new object found its UID taken.
    EXPECT_EQ(uidsTaken(), takenBefore);

    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !MMacroSearchRecords::IsBuilding(); }));
    EXPECT_EQ(MMacroDomain::Get()->RetiredGroupCountForTesting(), 0u);
    EXPECT_EQ(live(), triggers);
    EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(QStringLiteral("LARGE-M-7")), after);
    EXPECT_EQ(DomainContents(*MMacroDomain::Get()), contents);
    // The manager records into this test's log: the macros go while it lives.
    MMacroDomain::Get()->Empty();
    EXPECT_EQ(live(), 0);
}

class SyncCopyTest : public ReloadTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        ReloadTest::SetUp();
        mSyncPath = TestSupport::TestRoot() + QStringLiteral("/Macros.qvsync");
        QVPreferences::Set(QVPreferences::kMacroSharingFileID, mSyncPath);
        mAnnounced = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_SharingIncomingChange"),
                                                                           [this] { ++mAnnouncements; });
    }

    // Copies the sync file, lets the main queue take what the copy sent and the announcement
    // of it arrive.
    void Copy()
    {
        MMacroPreferenceFile::CopyRemoteMacroShareTowardsEditor(mSyncPath);
        MMacroPreferenceFile::WaitForCopiesForTesting();
        ASSERT_TRUE(TestSupport::DrainBus());
    }

    QString mSyncPath;
    int mAnnouncements = 0;
    std::shared_ptr<BlockNotificationObserver> mAnnounced;
};

TEST_F(SyncCopyTest, EachDistinctContentIsCopiedLoadedAndAnnouncedOnce)
{
    const QByteArray shared = MacroFile(QStringLiteral("G-SYNC"), QStringLiteral("Synced"));
    Write(mSyncPath, shared);
    Copy();
    EXPECT_EQ(TestSupport::ReadFile(MMacroPreferenceFile::SharedIncomingFilePath()), shared);
    EXPECT_TRUE(HasGroup("G-SYNC"));
    EXPECT_EQ(mAnnouncements, 1);

    // The editor takes the incoming file away; the same content again is not copied again.
    QFile::remove(MMacroPreferenceFile::SharedIncomingFilePath());
    Copy();
    EXPECT_FALSE(QFile::exists(MMacroPreferenceFile::SharedIncomingFilePath()));

    // Content the engine has just loaded itself is not copied either.
    const QByteArray loaded = MacroFile(QStringLiteral("G-LOADED"), QStringLiteral("Loaded"));
    MMacroPreferenceFile::LoadOrReloadAllMacros(&loaded);
    Write(mSyncPath, loaded);
    Copy();
    EXPECT_FALSE(QFile::exists(MMacroPreferenceFile::SharedIncomingFilePath()));

    const QByteArray next = MacroFile(QStringLiteral("G-NEXT"), QStringLiteral("Next"));
    Write(mSyncPath, next);
    Copy();
    EXPECT_EQ(TestSupport::ReadFile(MMacroPreferenceFile::SharedIncomingFilePath()), next);
    EXPECT_TRUE(HasGroup("G-NEXT"));
    EXPECT_EQ(mAnnouncements, 2);
}

TEST_F(SyncCopyTest, TheEditorSwitchesSharingOffAndOnWhileTheEngineRuns)
{
    Write(mSyncPath, MacroFile(QStringLiteral("G-BEFORE"), QStringLiteral("Before")));
    MMacroSharing::StartMonitoring();
    EXPECT_EQ(MMacroSharing::MonitoredPath(), mSyncPath);
    // The watched file changing is enough for its new content to arrive.
    Write(mSyncPath, MacroFile(QStringLiteral("G-WATCHED"), QStringLiteral("Watched")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return HasGroup("G-WATCHED"); }, 10));

    XNotificationCenter::PostNotification(QStringLiteral("QV_StopSharing"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !MMacroSharing::MonitoredPath(); }));

    // A start while sharing keeps the path first taken.
    const QString other = TestSupport::TestRoot() + QStringLiteral("/Other.qvsync");
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartSharing"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return MMacroSharing::MonitoredPath().has_value(); }));
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, other);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartSharing"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(MMacroSharing::MonitoredPath(), mSyncPath);

    MMacroSharing::StopMonitoring();
    EXPECT_FALSE(MMacroSharing::MonitoredPath());
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartSharing"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_FALSE(MMacroSharing::MonitoredPath());
}

TEST_F(SyncCopyTest, ASyncFileOthersCanWriteIsNeverCopied)
{
    Write(mSyncPath, MacroFile(QStringLiteral("G-EVIL"), QStringLiteral("Evil")));
    ::chmod(mSyncPath.toLocal8Bit().constData(), 0666);
    Copy();
    EXPECT_FALSE(QFile::exists(MMacroPreferenceFile::SharedIncomingFilePath()));
    EXPECT_FALSE(HasGroup("G-EVIL"));
}

} // namespace

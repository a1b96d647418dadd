#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Platform.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{

using MacroTests::ModelTest;

QVariantMap HotKey(int keyCode)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), qint64(keyCode)},
            {QStringLiteral("Modifiers"), qint64(256)}};
}

QVariantMap MacroInMacroDomain(const QString& name, const QString& uid, int keyCode = 1)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("Triggers"), QVariantList{HotKey(keyCode)}},
            {QStringLiteral("Actions"), QVariantList()}};
}

QVariantMap GroupInMacroDomain(const QString& name, const QString& uid, const QVariantList& macros)
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("UID"), uid}, {QStringLiteral("Macros"), macros}};
}

QVariantMap Root(const QVariantList& groups)
{
    return {{QStringLiteral("MacroGroups"), groups}};
}

class DomainTest : public ModelTest
{
protected:
    // Loads and registers the active groups, as a reload does.
    void Load(const QVariantMap& root)
    {
        mDomain->LoadFromPropertyList(root, std::nullopt);
        mDomain->AdjustMacrosForFrontApp();
    }
};

TEST_F(DomainTest, RootVersionsAndDatesReadWithTheirFallbacks)
{
    const struct
    {
        QVariant stored;
        uint32_t expected;
    } versions[] = {
        {QVariant(), 0},
        {qint64(-1), 0},
        {qint64(4294967296LL), 0},
        {qint64(4294967295LL), 4294967295u},
        {qint64(11), 11},
        {QStringLiteral("11"), 0},
        {true, 0},
    };
    for (const auto& c : versions)
    {
        QVariantMap root = Root({});
        if (c.stored.isValid())
        {
            root.insert(QStringLiteral("MacroDefaultsVersion"), c.stored);
            root.insert(QStringLiteral("MacroPreferencesVersion"), c.stored);
        }
        mDomain->LoadFromPropertyList(root, std::nullopt);
        EXPECT_EQ(mDomain->GetMacroDefaultsVersion(), c.expected) << QVFormat("%@", c.stored).toStdString();
        EXPECT_EQ(mDomain->GetMacroPreferencesVersion(), c.expected);
    }
    EXPECT_EQ(mDomain->GetSavedDate(), QStringLiteral("0000_01_01"));
    EXPECT_EQ(MMacroDomain::LastLoadUUID(), std::nullopt);

    QVariantMap root = Root({});
    root.insert(QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_17"));
    root.insert(QStringLiteral("PreferenceSaveUUID"), QStringLiteral("SAVE-1"));
    mDomain->LoadFromPropertyList(root, std::nullopt);
    EXPECT_EQ(mDomain->GetSavedDate(), QStringLiteral("2026_12_17"));
    EXPECT_EQ(MMacroDomain::LastLoadUUID(), QStringLiteral("SAVE-1"));
}

TEST_F(DomainTest, ABrokenRootChangesNothingButTheSavedDate)
{
    Load(Root({GroupInMacroDomain(QStringLiteral("Kept"), QStringLiteral("G-KEPT"), {MacroInMacroDomain(QStringLiteral("A"), QStringLiteral("M-A"))})}));
    const std::pair<QVariant, const char*> cases[] = {
        {QVariantList(), "dictionary && dictionary->IsCorrectTypeID()"},
        {QVariantMap(), "dictionary->Get( CFSTR(\"MacroGroups\"), macroGroups )"},
        {QVariantMap{{QStringLiteral("MacroGroups"), QVariantMap()}}, "dictionary->Get( CFSTR(\"MacroGroups\"), macroGroups )"},
    };
    for (const auto& [root, message] : cases)
    {
        try
        {
            mDomain->LoadFromPropertyList(root, std::nullopt);
            ADD_FAILURE() << "no exception for " << message;
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
        EXPECT_TRUE(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G-KEPT")));
        EXPECT_EQ(mDomain->GetSavedDate(), QString());
    }
}

TEST_F(DomainTest, BrokenElementsAreKeptAsTheyAreAndTheRestLoads)
{
    const QVariantMap smart{{QStringLiteral("Name"), QStringLiteral("Smart")},
                            {QStringLiteral("UID"), QStringLiteral("S-1")},
                            {QStringLiteral("SearchStrings"), QStringList{QStringLiteral("a")}}};
    // A macro without its action list, and a group without its macro list.
    QVariantMap noActions = MacroInMacroDomain(QStringLiteral("No actions"), QStringLiteral("M-NA"));
    noActions.remove(QStringLiteral("Actions"));
    noActions.insert(QStringLiteral("FromTheFuture"), QByteArray("\x00\x01", 2));
    QVariantMap noMacros = GroupInMacroDomain(QStringLiteral("No macros"), QStringLiteral("G-NM"), {});
    noMacros.remove(QStringLiteral("Macros"));
    noMacros.insert(QStringLiteral("MacroList"), QVariantList{noActions});
    QVariantMap brokenMacroList = GroupInMacroDomain(QStringLiteral("Broken"), QStringLiteral("G-BROKEN"), {});
    brokenMacroList.insert(QStringLiteral("Macros"), QVariantList{QStringLiteral("not a macro"), noActions,
                                                                  MacroInMacroDomain(QStringLiteral("Survivor"), QStringLiteral("M-S"))});
    Load(Root({QStringLiteral("not a dictionary"), QVariant(), smart, brokenMacroList, noMacros,
               GroupInMacroDomain(QStringLiteral("Good"), QStringLiteral("G-GOOD"), {MacroInMacroDomain(QStringLiteral("A"), QStringLiteral("M-A"))})}));

    int groups = 0, smartGroups = 0;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup*) { ++groups; });
    MMacroDomain::DoForEveryMacroSmartGroup([&](MMacroSmartGroup*) { ++smartGroups; });
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(smartGroups, 1);
    EXPECT_TRUE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-S")));
    EXPECT_FALSE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-NA")));

    // What could not be read is saved back as it was: the groups after the others, the macros
    // after their group's others.
    const QVariantList saved = PlistArray(mDomain->GetPropertyList().value(QStringLiteral("MacroGroups"))).value();
    ASSERT_EQ(saved.size(), 5);
    EXPECT_TRUE(PlistEqual(saved[3], QStringLiteral("not a dictionary")));
    EXPECT_TRUE(PlistEqual(saved[4], noMacros));
    for (const QVariant& group : saved)
    {
        const std::optional<QVariantMap> dictionary = PlistDictionary(group);
        if (!dictionary || dictionary->value(QStringLiteral("UID")) != QVariant(QStringLiteral("G-BROKEN")))
            continue;
        const QVariantList macros = PlistArray(dictionary->value(QStringLiteral("Macros"))).value();
        ASSERT_EQ(macros.size(), 3);
        EXPECT_TRUE(PlistEqual(macros[1], QStringLiteral("not a macro")));
        EXPECT_TRUE(PlistEqual(macros[2], noActions));
    }

    // A reload replaces everything: nothing of the first file survives.
    Load(Root({}));
    EXPECT_FALSE(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G-GOOD")));
    EXPECT_FALSE(MMacroSerializedObject::FindMacroSmartGroupByUID(QStringLiteral("S-1")));
}

TEST_F(DomainTest, FindRegisteredMacroCountsMatchesAcrossGroups)
{
    QVariantMap disabledGroup = GroupInMacroDomain(QStringLiteral("Off"), QStringLiteral("G-OFF"), {MacroInMacroDomain(QStringLiteral("Twin"), QStringLiteral("M-OFF"))});
    disabledGroup.insert(QStringLiteral("IsActive"), false);
    Load(Root({GroupInMacroDomain(QStringLiteral("One"), QStringLiteral("G-1"),
                     {MacroInMacroDomain(QStringLiteral("Twin"), QStringLiteral("M-1")), MacroInMacroDomain(QStringLiteral("Solo"), QStringLiteral("M-SOLO"))}),
               GroupInMacroDomain(QStringLiteral("Two"), QStringLiteral("G-2"), {MacroInMacroDomain(QStringLiteral("twin"), QStringLiteral("M-2"))}),
               disabledGroup}));

    int count = -1;
    MMacro* macro = nullptr;
    MMacroDomain::FindRegisteredMacro(QStringLiteral("Twin"), count, macro);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(macro, nullptr);

    MMacroDomain::FindRegisteredMacro(QStringLiteral("m-solo"), count, macro);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(macro);
    EXPECT_EQ(macro->GetName(), QStringLiteral("Solo"));

    MMacroDomain::FindRegisteredMacro(QStringLiteral("M-OFF"), count, macro);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(macro, nullptr);

    EXPECT_EQ(mDomain->GetUnorderedAvailableMacroVectorCopy().size(), 3u);
}

TEST_F(DomainTest, MacroListsSkipOrKeepEmptyGroupsAndSortByName)
{
    QVariantMap disabledMacro = MacroInMacroDomain(QStringLiteral("Sleeping"), QStringLiteral("M-Z"));
    disabledMacro.insert(QStringLiteral("IsActive"), false);
    Load(Root({GroupInMacroDomain(QStringLiteral("b Group"), QStringLiteral("G-B"), {MacroInMacroDomain(QStringLiteral("B1"), QStringLiteral("M-B1"))}),
               GroupInMacroDomain(QStringLiteral("A Group"), QStringLiteral("G-A"), {MacroInMacroDomain(QStringLiteral("A1"), QStringLiteral("M-A1"))}),
               GroupInMacroDomain(QStringLiteral("Quiet"), QStringLiteral("G-Q"), {disabledMacro})}));

    const QVariantList available = mDomain->CreateAvailableMacroList(kMacroCopyListAllNameUID);
    ASSERT_EQ(available.size(), 2);
    EXPECT_EQ(PlistString(PlistDictionary(available[0])->value(QStringLiteral("uid"))), QStringLiteral("G-A"));
    EXPECT_EQ(PlistString(PlistDictionary(available[1])->value(QStringLiteral("uid"))), QStringLiteral("G-B"));

    const QVariantList all = mDomain->CreateAllMacroList();
    ASSERT_EQ(all.size(), 3);
    const QVariantMap quiet = *PlistDictionary(all[2]);
    EXPECT_EQ(PlistString(quiet.value(QStringLiteral("name"))), QStringLiteral("Quiet"));
    EXPECT_EQ(PlistBool(quiet.value(QStringLiteral("enabled"))), true);
    EXPECT_EQ(PlistArray(quiet.value(QStringLiteral("macros")))->size(), 1);
}

TEST_F(DomainTest, MergingByNameMovesMacrosIntoTheExistingGroup)
{
    Load(Root({GroupInMacroDomain(QStringLiteral("Shared"), QStringLiteral("G-OLD"), {MacroInMacroDomain(QStringLiteral("Old"), QStringLiteral("M-OLD"))})}));
    std::vector<MMacro*> macros;
    mDomain->MergeMacroGroup(std::make_unique<MMacroGroup>(GroupInMacroDomain(QStringLiteral("SHARED"), QStringLiteral("G-NEW"),
                                                                 {MacroInMacroDomain(QStringLiteral("New"), QStringLiteral("M-NEW"))})),
                             true, true, macros);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0]->GetOwningGroup(), MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G-OLD")));
    EXPECT_FALSE(macros[0]->IsActive());
    EXPECT_FALSE(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G-NEW")));
}

TEST_F(DomainTest, TheEditorsDomainRegistersNothing)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    Load(Root({GroupInMacroDomain(QStringLiteral("One"), QStringLiteral("G-1"), {MacroInMacroDomain(QStringLiteral("Solo"), QStringLiteral("M-SOLO"))})}));
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    ASSERT_TRUE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-SOLO")));
    EXPECT_FALSE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-SOLO"))->TriggersRegistered());
}

TEST_F(DomainTest, ASecondDomainIsRefused)
{
    try
    {
        MMacroDomain second;
        ADD_FAILURE() << "a second domain was made";
    }
    catch (const XException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("gMacroDomain == nullptr"));
    }
    EXPECT_EQ(MMacroDomain::Get(), mDomain.get());
}

TEST_F(DomainTest, TheNamedClipboardsLiveAsLongAsTheDomain)
{
    // The domain's start made the default named clipboard, there being no file yet.
    ASSERT_EQ(CSClipboardDomain::ClipListSize(), 1);
    EXPECT_EQ(CSClipboardDomain::GetClipDataSet(0)->GetDisplayName(), QStringLiteral("Unnamed Clipboard"));
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(QStringLiteral("Kept"), QStringLiteral("C-1")),
                                         QString());
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 2);
    mDomain.reset();
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 0);
}

} // namespace

#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "Triggers/TGroupStatusMenuTriggerManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

#include <QFile>

namespace
{

using MacroTests::FirstDifference;
using MacroTests::LoadPlistFixture;

class MacroGroupTest : public MacroTests::ModelTest
{
protected:
    static QVariantMap Group(const QVariantMap& extra = {})
    {
        QVariantMap group{{QStringLiteral("Name"), QStringLiteral("Tools")},
                          {QStringLiteral("Macros"), QVariantList()}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            group.insert(it.key(), it.value());
        return group;
    }
    static QVariantMap Macro(const QString& name, const QVariantList& triggers = {})
    {
        return {{QStringLiteral("Name"), name},
                {QStringLiteral("Triggers"), triggers},
                {QStringLiteral("Actions"), QVariantList()}};
    }
    static QVariantMap App()
    {
        return {{QStringLiteral("Name"), QStringLiteral("Editor")},
                {QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.Editor")}};
    }
};

TEST_F(MacroGroupTest, FullMacroFileRoundTripsKeyForKey)
{
    const QVariantMap root = LoadPlistFixture(QStringLiteral("Macros/FullMacroFile.plist"));
    const QVariantList entries = PlistArray(root.value(QStringLiteral("MacroGroups"))).value_or(QVariantList());
    ASSERT_EQ(entries.size(), 6);

    std::vector<std::unique_ptr<MMacroSerializedObject>> objects;
    int groups = 0, smartGroups = 0;
    for (const QVariant& entry : entries)
    {
        if (MMacroGroup::LooksLikeMacroGroupAndNotMacroSmartGroup(entry))
        {
            objects.push_back(std::make_unique<MMacroGroup>(entry));
            ++groups;
        }
        else
        {
            objects.push_back(std::make_unique<MMacroSmartGroup>(entry));
            ++smartGroups;
        }
    }
    EXPECT_EQ(groups, 3);
    EXPECT_EQ(smartGroups, 3);

    QVariantList saved;
    for (const auto& object : objects)
        saved.append(object->CopyToPropertyList());
    EXPECT_EQ(FirstDifference(entries, saved), QString()) << "first difference";

    // What was read is what the model holds.
    const MMacroGroup* writing = objects[0]->GetAsMacroGroup();
    ASSERT_TRUE(writing);
    EXPECT_FALSE(writing->IsActive());
    EXPECT_EQ(writing->GetActivateType(), kMacroGroupActivateToggleWithTrigger);
    EXPECT_EQ(writing->GetKeyCode(), 18);
    EXPECT_EQ(writing->GetModifiers(), 2304u);
    EXPECT_EQ(writing->GetAppTarget().GetTargetingType(), kMacroAppTargetExcluded);
    EXPECT_EQ(writing->GetFrontWindowCondition().GetType(), kFrontWindowTitleContains);
    EXPECT_EQ(writing->GetDisplayInMenuBar().GetTitleRefreshPeriod(), 30);
    EXPECT_EQ(writing->MacroCount(), 2u);
    std::vector<MMacro*> macros;
    writing->GetEveryMacro(macros);
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[0]->GetName(), QStringLiteral("Insert Signature"));
    EXPECT_EQ(macros[0]->GetTriggerList().size(), 3u);
    EXPECT_EQ(macros[0]->GetOwningGroup(), writing);
    EXPECT_TRUE(macros[0]->GetHotKeyTriggerFromMacro());
    EXPECT_FALSE(macros[1]->IsActive());
}

TEST_F(MacroGroupTest, DefaultGroupIsForcedActiveAllAndNormal)
{
    const QVariantMap entry = Group({{QStringLiteral("Name"), QStringLiteral("Global Macro Group")},
                                     {QStringLiteral("UID"), QStringLiteral("DEFA0000-0000-0000-0000-000000000000")},
                                     {QStringLiteral("IsActive"), false},
                                     {QStringLiteral("Activate"), QStringLiteral("ToggleWithTrigger")},
                                     {QStringLiteral("Targeting"),
                                      QVariantMap{{QStringLiteral("Targeting"), QStringLiteral("Excluded")},
                                                  {QStringLiteral("TargetingApps"), QVariantList{App()}}}},
                                     {QStringLiteral("FocussedWindowConditionType"), QStringLiteral("Exists")},
                                     {QStringLiteral("DisabledMacs"), QStringList{QStringLiteral("M")}},
                                     {QStringLiteral("EnabledExceptionMacs"), QStringList{QStringLiteral("N")}}});
    auto check = [](const MMacroGroup& group) {
        EXPECT_TRUE(group.IsDefaultMacroGroup());
        EXPECT_TRUE(group.IsActive());
        EXPECT_EQ(group.GetAppTarget().GetTargetingType(), kMacroAppTargetAll);
        EXPECT_EQ(group.GetActivateType(), kMacroGroupActivateNormal);
        EXPECT_EQ(group.GetFrontWindowCondition().GetType(), kFrontWindowAlways);
        EXPECT_FALSE(group.GetDisabledMacs());
        EXPECT_FALSE(group.GetEnabledExceptionMacs());
    };
    {
        MMacroGroup group(entry);
        check(group);
    }
    // Not even an override disables it.
    MMacroGroup overridden(entry, QVariantMap{{QStringLiteral("DEFA0000-0000-0000-0000-000000000000"), false}});
    EXPECT_EQ(overridden.GetUID(), QStringLiteral("DEFA0000-0000-0000-0000-000000000000"));
    check(overridden);
}

TEST_F(MacroGroupTest, ActivationValuesOutOfRangeKeepTheirDefaults)
{
    struct Case
    {
        QVariant keyCode, modifiers;
        uint16_t expectedKeyCode;
        uint32_t expectedModifiers;
    };
    const Case cases[] = {
        {qint64(70000), qint64(-1), 0x7FFF, 0},
        {qint64(-1), qint64(4294967296LL), 0x7FFF, 0},
        {qint64(65535), qint64(4294967295LL), 65535, 4294967295u},
        {QStringLiteral("12"), true, 0x7FFF, 0},
        {qint64(0), qint64(256), 0, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@ %@", c.keyCode, c.modifiers).toStdString());
        MMacroGroup group(Group({{QStringLiteral("KeyCode"), c.keyCode}, {QStringLiteral("Modifiers"), c.modifiers}}));
        EXPECT_EQ(group.GetKeyCode(), c.expectedKeyCode);
        EXPECT_EQ(group.GetModifiers(), c.expectedModifiers);
    }
    MMacroGroup lowerCase(Group({{QStringLiteral("Activate"), QStringLiteral("togglewithtrigger")}}));
    EXPECT_EQ(lowerCase.GetActivateType(), kMacroGroupActivateNormal);
}

TEST_F(MacroGroupTest, TargetingThatNeedsApplicationsButListsNone)
{
    struct Case
    {
        const char* kind;
        bool staysActive;
    };
    for (const Case& c : {Case{"Included", false}, Case{"Running", false}, Case{"RunningNotActive", false},
                          Case{"Excluded", true}, Case{"NotRunning", true}})
    {
        SCOPED_TRACE(c.kind);
        MMacroGroup group(Group({{QStringLiteral("Targeting"),
                                  QVariantMap{{QStringLiteral("Targeting"), QString::fromLatin1(c.kind)},
                                              {QStringLiteral("TargetingApps"), QVariantList()}}}}));
        EXPECT_EQ(group.GetAppTarget().GetTargetingType(), kMacroAppTargetAll);
        EXPECT_EQ(group.IsActive(), c.staysActive);
        const QVariantMap saved = group.CopyToPropertyList();
        EXPECT_EQ(saved.contains(QStringLiteral("IsActive")), !c.staysActive);
        if (!c.staysActive)
        {
            EXPECT_EQ(saved.value(QStringLiteral("IsActive")), QVariant(false));
        }
    }
}

TEST_F(MacroGroupTest, MacSets)
{
    const QStringList both{QStringLiteral("A")};
    MMacroGroup exceptionWins(Group({{QStringLiteral("DisabledMacs"), both},
                                     {QStringLiteral("EnabledExceptionMacs"), QStringList{QStringLiteral("B")}}}));
    QVariantMap saved = exceptionWins.CopyToPropertyList();
    EXPECT_FALSE(saved.contains(QStringLiteral("DisabledMacs")));
    EXPECT_TRUE(PlistEqual(saved.value(QStringLiteral("EnabledExceptionMacs")), QStringList{QStringLiteral("B")}));

    MMacroGroup emptyException(Group({{QStringLiteral("EnabledExceptionMacs"), QVariantList()}}));
    saved = emptyException.CopyToPropertyList();
    EXPECT_TRUE(PlistEqual(saved.value(QStringLiteral("EnabledExceptionMacs")), QVariantList()));
    EXPECT_TRUE(emptyException.IsDisabledForThisMac());

    MMacroGroup emptyDisabled(Group({{QStringLiteral("DisabledMacs"), QVariantList()}}));
    EXPECT_FALSE(emptyDisabled.CopyToPropertyList().contains(QStringLiteral("DisabledMacs")));
    EXPECT_FALSE(emptyDisabled.IsDisabledForThisMac());

    MMacroGroup notAnArray(Group({{QStringLiteral("EnabledExceptionMacs"), QStringLiteral("B")}}));
    EXPECT_FALSE(notAnArray.GetEnabledExceptionMacs());
}

TEST_F(MacroGroupTest, NamesCompactFormAndToggleUID)
{
    MMacroGroup untitled(Group({{QStringLiteral("Name"), QStringLiteral("Untitled Macro Group")}}));
    EXPECT_FALSE(untitled.CopyToPropertyList().contains(QStringLiteral("Name")));
    EXPECT_EQ(untitled.GetName(), QStringLiteral("Untitled Macro Group"));

    MMacroGroup multiLine(Group({{QStringLiteral("Name"), QStringLiteral("Two\nLines")}}));
    EXPECT_EQ(multiLine.GetName(), QStringLiteral("TwoLines"));

    const QVariantMap compact = multiLine.CopyToPropertyList(kCopyMacroGroupNoMacros, nullptr, true);
    for (const char* absent : {"KeyCode", "Modifiers", "AddToMacroPalette", "AddToStatusMenu", "PaletteUnderMouse",
                               "DisplayToggle", "Targeting", "Macros"})
        EXPECT_FALSE(compact.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(compact.value(QStringLiteral("Activate")), QVariant(QStringLiteral("Normal")));

    // A toggle macro UID held already is not taken a second time.
    const QString toggle = QStringLiteral("11111111-2222-3333-4444-555555555555");
    MMacroGroup first(Group({{QStringLiteral("ToggleMacroUID"), toggle}}));
    MMacroGroup second(Group({{QStringLiteral("ToggleMacroUID"), toggle}}));
    EXPECT_EQ(first.GetToggleMacroUID(), toggle);
    EXPECT_NE(second.GetToggleMacroUID(), toggle);
}

TEST_F(MacroGroupTest, BrokenEntriesAndOverrides)
{
    try
    {
        MMacroGroup group(QStringLiteral("not a dictionary"));
        ADD_FAILURE() << "no exception";
    }
    catch (const XException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    }
    try
    {
        MMacroGroup group(QVariantMap{{QStringLiteral("Name"), QStringLiteral("No macros")}});
        ADD_FAILURE() << "no exception";
    }
    catch (const XException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("dictionary->Get( CFSTR(\"Macros\"), macros )"));
    }

    QVariantMap good = Macro(QStringLiteral("Good"));
    good.insert(QStringLiteral("UID"), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
    QVariantMap noActions = Macro(QStringLiteral("No actions"));
    noActions.remove(QStringLiteral("Actions"));
    const QVariantMap entry = Group({{QStringLiteral("UID"), QStringLiteral("AAAAAAAA-0000-0000-0000-0000000000FF")},
                                     {QStringLiteral("Macros"), QVariantList{QStringLiteral("junk"), noActions, good}}});
    const QVariantMap overrides{{QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"), false},
                                {QStringLiteral("AAAAAAAA-0000-0000-0000-0000000000FF"), false}};
    MMacroGroup group(entry, overrides);
    EXPECT_FALSE(group.IsActive());
    ASSERT_EQ(group.MacroCount(), 1u);
    std::vector<MMacro*> macros;
    group.GetEveryMacro(macros);
    EXPECT_EQ(macros[0]->GetName(), QStringLiteral("Good"));
    EXPECT_FALSE(macros[0]->IsActive());
}

TEST_F(MacroGroupTest, LookupsAndListsOverRegisteredMacros)
{
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(1)},
                             {QStringLiteral("Modifiers"), qint64(256)}};
    const QVariantMap web{{QStringLiteral("MacroTriggerType"), QStringLiteral("PublicWeb")}};
    MMacroGroup group(Group({{QStringLiteral("Macros"),
                              QVariantList{Macro(QStringLiteral("b Twin"), {hotKey}), Macro(QStringLiteral("B twin")),
                                           Macro(QStringLiteral("02)Alpha"), {web}),
                                           Macro(QStringLiteral("Unregistered"))}}}));
    std::vector<MMacro*> macros;
    group.GetEveryMacro(macros);
    for (size_t i = 0; i < 3; ++i)
        macros[i]->RegisterTriggers();

    int count = 0;
    MMacro* found = reinterpret_cast<MMacro*>(1);
    group.FindRegisteredMacro(QStringLiteral("B TWIN"), count, found);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(found, nullptr);
    group.FindRegisteredMacro(QStringLiteral("unregistered"), count, found);
    EXPECT_EQ(count, 0);
    group.FindRegisteredMacro(macros[2]->GetUID().toLower(), count, found);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found, macros[2]);
    EXPECT_EQ(group.DoActionListByMacroName(QStringLiteral("b twin"), QStringLiteral("Name"), QStringLiteral(""),
                                            QStringLiteral("Test")),
              2);

    auto names = [](const QVariantList& list, const char* key) {
        QStringList result;
        for (const QVariant& entry : list)
            result << PlistString(PlistDictionary(entry)->value(QLatin1String(key))).value_or(QStringLiteral("?"));
        return result;
    };
    const QVariantList all = group.CopyMacroList(kMacroCopyListAllNameUID);
    EXPECT_EQ(names(all, "sort"), (QStringList{"02)Alpha", "b Twin", "B twin"}));
    EXPECT_EQ(names(all, "name"), (QStringList{"Alpha", "b Twin", "B twin"}));
    EXPECT_EQ(names(group.CopyMacroList(kMacroCopyListPublicNameUID), "name"), QStringList{"Alpha"});
    const QVariantList keys = group.CopyMacroList(kMacroCopyListAllCommandKeys);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(PlistDictionary(keys[0])->value(QStringLiteral("keycode")), QVariant(qint64(1)));
    const QVariantList every = group.CopyMacroList(kMacroCopyListAllMacros);
    ASSERT_EQ(every.size(), 4);
    const QVariantMap unregistered = *PlistDictionary(every[3]);
    EXPECT_EQ(unregistered.value(QStringLiteral("name")), QVariant(QStringLiteral("Unregistered")));
    EXPECT_EQ(unregistered.value(QStringLiteral("active")), QVariant(false));
    EXPECT_EQ(unregistered.value(QStringLiteral("enabled")), QVariant(true));
    EXPECT_TRUE(group.CopyMacroList(MacroCopyListKinds(9)).isEmpty());
}

TEST_F(MacroGroupTest, MenuBarMenuListsRegisteredMacrosByTriggerOrAll)
{
    const QVariantMap menuTrigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("GroupStatusMenu")},
                                  {QStringLiteral("Display"), QStringLiteral("Zeta's title")}};
    auto entry = [&](bool includeAll) {
        return Group({{QStringLiteral("DisplayInMenuBar"),
                       QVariantMap{{QStringLiteral("Display"), true}, {QStringLiteral("IncludeAllMacros"), includeAll}}},
                      {QStringLiteral("Macros"), QVariantList{Macro(QStringLiteral("zeta"), {menuTrigger}),
                                                              Macro(QStringLiteral("Alpha")),
                                                              Macro(QStringLiteral("Hidden")),
                                                              Macro(QStringLiteral("Off"))}}});
    };
    for (bool includeAll : {true, false})
    {
        MMacroGroup group(entry(includeAll));
        std::vector<MMacro*> macros;
        group.GetEveryMacro(macros);
        macros[2]->SetHideFromInspector(true);
        for (size_t i = 0; i < 3; ++i)
            macros[i]->RegisterTriggers();
        std::vector<GroupStatusMenuItem> items;
        group.GetGroupStatusMenuItemList(items);
        QStringList listed;
        for (const GroupStatusMenuItem& item : items)
            listed << item.name + (item.displayText == QStringLiteral("Zeta's title") ? QStringLiteral("*") : QString());
        EXPECT_EQ(listed, includeAll ? QStringList({"Alpha", "zeta*"}) : QStringList({"zeta*"}));
        for (MMacro* macro : macros)
            macro->UnregisterTriggers();
    }
}

} // namespace

namespace
{
// Palette settings as the editor writes them, and the sample file with one group per form and
// a palette-of-macros action carrying one too.
TEST_F(MacroGroupTest, PaletteSettingsRoundTripByteForByteThroughTheSampleFile)
{
    QFile sample(QStringLiteral(":/Samples/Quavrel Macros.plist"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QVResult<QVariant> root = PlistFromData(sample.readAll());
    ASSERT_TRUE(root);
    QVariantMap file = PlistDictionary(*root).value_or(QVariantMap());
    const QVariantList groups = PlistArray(file.value(QStringLiteral("MacroGroups"))).value_or(QVariantList());
    ASSERT_FALSE(groups.isEmpty());
    const QVariantMap base = PlistDictionary(groups.first()).value_or(QVariantMap());

    const QString kFalse = QStringLiteral("UseDefaultInstead");
    const QVariantMap themes[] = {
        {{kFalse, false}},
        {{kFalse, false}, {QStringLiteral("Theme"), QStringLiteral("Evening")}, {QStringLiteral("Columns"), qint64(3)}},
        {{kFalse, false}, {QStringLiteral("UseIcon"), false}, {QStringLiteral("CenterText"), false}},
        {{kFalse, false}, {QStringLiteral("UseTitle"), false}, {QStringLiteral("Shrink"), true},
         {QStringLiteral("UseTrigger"), true}, {QStringLiteral("Size"), qint64(32)},
         {QStringLiteral("Opacity"), qint64(100)}, {QStringLiteral("HorizontalFirst"), true}},
        // A theme this version does not have keeps its name.
        {{kFalse, false}, {QStringLiteral("Theme"), QStringLiteral("From A Newer Version")}},
    };
    QVariantList withThemes;
    int index = 0;
    for (const QVariantMap& theme : themes)
    {
        QVariantMap group = base;
        group.insert(QStringLiteral("UID"), QStringLiteral("0C1D2E3F-0000-0000-0000-00000000000%1").arg(index++));
        group.insert(QStringLiteral("Theme"), theme);
        withThemes.append(group);
    }
    // The palette-of-macros action keeps its own settings.
    {
        QVariantMap group = PlistDictionary(withThemes[0]).value_or(QVariantMap());
        QVariantList macros = PlistArray(group.value(QStringLiteral("Macros"))).value_or(QVariantList());
        ASSERT_FALSE(macros.isEmpty());
        QVariantMap macro = PlistDictionary(macros[0]).value_or(QVariantMap());
        QVariantList actions = PlistArray(macro.value(QStringLiteral("Actions"))).value_or(QVariantList());
        actions.append(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("ShowPaletteOfMacros")},
                                   {QStringLiteral("Theme"), themes[3]}});
        macro.insert(QStringLiteral("Actions"), actions);
        macros[0] = macro;
        group.insert(QStringLiteral("Macros"), macros);
        withThemes[0] = group;
    }
    // Through the file and back, twice: the first pass puts the rest of each group in its saved
    // form, the second must then give the same bytes.
    auto throughTheFile = [&](const QVariantList& entries)
    {
        QVariantMap whole = file;
        whole.insert(QStringLiteral("MacroGroups"), entries);
        const QVResult<QVariant> reread = PlistFromData(PlistToData(whole).value_or(QByteArray()));
        QVariantList saved;
        for (const QVariant& entry :
             PlistArray(PlistDictionary(reread.value_or(QVariant())).value_or(QVariantMap()).value(QStringLiteral("MacroGroups")))
                 .value_or(QVariantList()))
            saved.append(MMacroGroup(entry).CopyToPropertyList());
        whole.insert(QStringLiteral("MacroGroups"), saved);
        return std::make_pair(saved, PlistToData(whole).value_or(QByteArray()));
    };
    const auto [once, onceBytes] = throughTheFile(withThemes);
    ASSERT_EQ(once.size(), qsizetype(std::size(themes)));
    for (qsizetype i = 0; i < once.size(); ++i)
    {
        SCOPED_TRACE(i);
        const QVariantMap group = PlistDictionary(once[i]).value_or(QVariantMap());
        EXPECT_EQ(FirstDifference(group.value(QStringLiteral("Theme")), themes[i]), QString());
    }
    const QVariantList macros = PlistArray(PlistDictionary(once[0])->value(QStringLiteral("Macros"))).value();
    const QVariantList actions = PlistArray(PlistDictionary(macros[0])->value(QStringLiteral("Actions"))).value();
    EXPECT_EQ(FirstDifference(PlistDictionary(actions.last())->value(QStringLiteral("Theme")), themes[3]), QString());
    const auto [twice, twiceBytes] = throughTheFile(once);
    EXPECT_EQ(FirstDifference(once, twice), QString()) << "first difference";
    EXPECT_TRUE(twiceBytes == onceBytes);
}
} // namespace

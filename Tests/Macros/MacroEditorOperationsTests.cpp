// The editor's operations of macros, groups and smart groups: per-Mac disabling, the XML texts
// of a group's settings, the export form of one macro, the sort orders of the macro list,
// lookups, targeting questions and the search field's texts.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"

namespace MacroEditorOperationsTests
{
using MacroTests::ModelTest;

QVariantMap HotKey(qint64 keyCode)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), keyCode},
            {QStringLiteral("Modifiers"), qint64(256)}};
}

QVariantMap Comment(const QString& text, qint64 actionUID)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), QStringLiteral("note")},
            {QStringLiteral("Text"), text},
            {QStringLiteral("ActionUID"), actionUID}};
}

QVariantMap Macro(const QString& name, const QVariantList& triggers = {}, const QVariantList& actions = {})
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("Triggers"), triggers}, {QStringLiteral("Actions"), actions}};
}

class EditorOperationsTest : public ModelTest
{
protected:
    MMacroGroup* LoadGroup(const QVariantList& macros, const QVariantMap& extra = {})
    {
        QVariantMap group{{QStringLiteral("Name"), QStringLiteral("G")}, {QStringLiteral("Macros"), macros}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            group.insert(it.key(), it.value());
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}}}, std::nullopt);
        MMacroGroup* loaded = nullptr;
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* each) { loaded = each; });
        return loaded;
    }

    // The macros in serial order, that is, in the order the file listed them.
    static std::vector<MMacro*> Macros(const MMacroGroup& group)
    {
        std::vector<MMacro*> macros;
        group.GetEveryMacro(macros);
        std::sort(macros.begin(), macros.end(), [](MMacro* a, MMacro* b) { return a->SerialNumber() < b->SerialNumber(); });
        return macros;
    }

    static QStringList SortedNames(std::vector<MMacro*> macros, int (*compare)(const MMacro*, const MMacro*, void*))
    {
        std::stable_sort(macros.begin(), macros.end(), [&](MMacro* a, MMacro* b) { return compare(a, b, nullptr) < 0; });
        QStringList names;
        for (MMacro* macro : macros)
            names << macro->GetName() + QString::number(macro->SerialNumber() % 2 ? 1 : 0);
        return names;
    }
};

TEST_F(EditorOperationsTest, DisablingOnThisMac)
{
    MMacroGroup* group = LoadGroup({});
    ASSERT_NE(group, nullptr);
    const QString mac = QVPreferences::MacUUID();

    group->SetDisabledForThisMac(true);
    EXPECT_TRUE(group->IsDisabledForThisMac());
    EXPECT_EQ(group->GetDisabledMacs(), QStringList{mac});
    group->SetDisabledForThisMac(false);
    EXPECT_FALSE(group->IsDisabledForThisMac());
    EXPECT_FALSE(group->GetDisabledMacs().has_value()) << "an emptied disabled set goes";
    EXPECT_FALSE(group->CopyToPropertyList().contains(QStringLiteral("DisabledMacs")));

    group->SetDisabledForAllMacs();
    EXPECT_TRUE(group->IsDisabledForAllMacs());
    EXPECT_TRUE(group->IsDisabledForMacsByDefault());
    EXPECT_TRUE(group->IsDisabledForThisMac());
    group->SetDisabledForThisMac(false);
    EXPECT_EQ(group->GetEnabledExceptionMacs(), QStringList{mac});
    EXPECT_FALSE(group->IsDisabledForAllMacs());
    EXPECT_TRUE(group->IsDisabledForMacsByDefault());
    EXPECT_FALSE(group->IsDisabledForThisMac());
    group->SetDisabledForThisMac(true);
    EXPECT_EQ(group->GetEnabledExceptionMacs(), QStringList());
    EXPECT_TRUE(group->IsDisabledForThisMac());
}

TEST_F(EditorOperationsTest, ActivationXMLIsCheckedKeyByKey)
{
    MMacroGroup* group = LoadGroup({});
    ASSERT_NE(group, nullptr);
    // A Normal group says only that.
    const QVResult<QVariant> normal = PlistFromData(group->GetActivationXML().toUtf8());
    ASSERT_TRUE(normal);
    EXPECT_EQ(PlistDictionary(*normal), (QVariantMap{{QStringLiteral("Activate"), QStringLiteral("Normal")}}));

    const QString full = QString::fromUtf8(*PlistToData(
        QVariantMap{{QStringLiteral("Activate"), QStringLiteral("WithPalette")},
                    {QStringLiteral("KeyCode"), qint64(12)},
                    {QStringLiteral("Modifiers"), qint64(256)},
                    {QStringLiteral("AddToStatusMenu"), true},
                    {QStringLiteral("DisplayToggle"), false}},
        PlistFormat::XML));
    group->SetActivationXML(full);
    EXPECT_EQ(group->GetActivateType(), kMacroGroupActivateWithPalette);
    EXPECT_EQ(group->GetKeyCode(), 12);
    EXPECT_EQ(group->GetModifiers(), 256u);
    EXPECT_TRUE(group->GetAddToStatusMenu());
    EXPECT_FALSE(group->GetAddToMacroPalette());
    EXPECT_FALSE(group->GetDisplayToggle());

    const struct
    {
        const char* why;
        QVariant value;
        MacroGroupActivateType type;
        uint16_t keyCode;
        uint32_t modifiers;
    } cases[] = {
        {"key code of 70000 kept out",
         QVariantMap{{QStringLiteral("Activate"), QStringLiteral("WithPalette")}, {QStringLiteral("KeyCode"), qint64(70000)}},
         kMacroGroupActivateWithPalette, 12, 256},
        {"modifiers beyond 32 bits kept out",
         QVariantMap{{QStringLiteral("Activate"), QStringLiteral("WithPalette")},
                     {QStringLiteral("Modifiers"), qint64(1) << 33}},
         kMacroGroupActivateWithPalette, 12, 256},
        {"a key code of the wrong type kept out",
         QVariantMap{{QStringLiteral("Activate"), QStringLiteral("WithPalette")}, {QStringLiteral("KeyCode"), QStringLiteral("9")}},
         kMacroGroupActivateWithPalette, 12, 256},
        {"an unknown kind reads Normal",
         QVariantMap{{QStringLiteral("Activate"), QStringLiteral("withpalette")}, {QStringLiteral("KeyCode"), qint64(65535)}},
         kMacroGroupActivateNormal, 65535, 256},
        {"an array changes nothing", QVariantList{QStringLiteral("Activate")}, kMacroGroupActivateNormal, 65535, 256},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.why);
        group->SetActivationXML(QString::fromUtf8(*PlistToData(each.value, PlistFormat::XML)));
        EXPECT_EQ(group->GetActivateType(), each.type);
        EXPECT_EQ(group->GetKeyCode(), each.keyCode);
        EXPECT_EQ(group->GetModifiers(), each.modifiers);
    }
    group->SetActivationXML(QStringLiteral("<plist><dict><key>Activate</key>"));
    EXPECT_EQ(group->GetKeyCode(), 65535) << "a broken text changes nothing";
    group->SetActivationXML(QString(int(MMacroGroup::kMaximumXMLText) + 1, u' '));
    EXPECT_EQ(group->GetKeyCode(), 65535);
}

TEST_F(EditorOperationsTest, OtherSettingsRoundTripThroughXML)
{
    MMacroGroup* source = LoadGroup({Macro(QStringLiteral("m"))});
    source->GetAppTarget().SetTargetingType(kMacroAppTargetExcluded);
    source->GetFrontWindowCondition().Reset(kFrontWindowAlways);
    source->GetDisplayInMenuBar().SetDisplay(true);
    const QString application = source->GetAvailableApplicationXML();
    const QString window = source->GetAvailableWindowXML();
    const QString menuBar = source->GetDisplayInMenuBarXML();

    MMacroInsertion::Start();
    const std::unique_ptr<MMacroGroup> other = source->Clone(CloneFor::kInsertion);
    MMacroInsertion::Finish();
    other->GetAppTarget().SetTargetingType(kMacroAppTargetAll);
    other->GetDisplayInMenuBar().SetDisplay(false);
    other->SetAvailableApplicationXML(QStringLiteral("<plist><array/></plist>"));
    EXPECT_EQ(other->GetAppTarget().GetTargetingType(), kMacroAppTargetAll) << "only a dictionary is taken";
    other->SetAvailableApplicationXML(application);
    other->SetAvailableWindowXML(window);
    other->SetDisplayInMenuBarXML(menuBar);
    EXPECT_EQ(other->GetAppTarget().GetTargetingType(), kMacroAppTargetExcluded);
    EXPECT_TRUE(other->GetDisplayInMenuBar().GetDisplay());
    EXPECT_EQ(other->GetAvailableWindowXML(), window);

    // The group's own XML: settings only, or with its macros.
    const QVariantMap settings = *PlistDictionary(*PlistFromData(source->GetGroupXML().toUtf8()));
    EXPECT_FALSE(settings.contains(QStringLiteral("Macros")));
    const QVariantMap whole = *PlistDictionary(*PlistFromData(source->GetXML().toUtf8()));
    EXPECT_EQ(PlistArray(whole.value(QStringLiteral("Macros")))->size(), 1);
}

TEST_F(EditorOperationsTest, OneMacroExportedAndReadBack)
{
    MMacroGroup* group = LoadGroup({Macro(QStringLiteral("one")), Macro(QStringLiteral("two"))});
    const std::vector<MMacro*> macros = Macros(*group);
    const QVariantMap exported = group->CopyOneMacroToPropertyListForExport(macros[1]);
    const std::optional<QVariantMap> read = MMacroGroup::CopyOneMacroFromExportPropertyList(exported);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value(QStringLiteral("Name")), QStringLiteral("two"));

    const QVariantMap both = group->CopyToPropertyList(kCopyMacroGroupAllMacros, nullptr, true);
    const QVariant refused[] = {
        both,
        QVariant(),
        QVariantList{exported},
        QVariantMap{{QStringLiteral("Macros"), QStringLiteral("not an array")}},
        QVariantMap{{QStringLiteral("Macros"), QVariantList()}},
        QVariantMap{{QStringLiteral("Macros"), QVariantList{QStringLiteral("not a macro")}}},
    };
    for (const QVariant& each : refused)
    {
        SCOPED_TRACE(QVFormat("%@", each).toStdString());
        EXPECT_FALSE(MMacroGroup::CopyOneMacroFromExportPropertyList(each));
    }
}

TEST_F(EditorOperationsTest, SortsBySizeAndTriggerWithTies)
{
    // The names carry the parity of their serial numbers, so that ties show their order.
    MMacroGroup* group = LoadGroup({
        Macro(QStringLiteral("b"), {}, {Comment(QStringLiteral("short"), 1)}),
        Macro(QStringLiteral("a"), {}, {Comment(QStringLiteral("short"), 2)}),
        Macro(QStringLiteral("c"), {}, {Comment(QStringLiteral("a much longer comment text"), 3)}),
    });
    std::vector<MMacro*> macros = Macros(*group);
    const QString odd = QString::number(macros[0]->SerialNumber() % 2);
    const QString even = QString::number(1 - macros[0]->SerialNumber() % 2);
    EXPECT_EQ(SortedNames(macros, MMacro::CompareBySize),
              (QStringList{QStringLiteral("c") + odd, QStringLiteral("a") + even, QStringLiteral("b") + odd}));

    mDomain->Empty();
    group = LoadGroup({
        Macro(QStringLiteral("same"), {HotKey(2)}),
        Macro(QStringLiteral("same"), {HotKey(2)}),
        Macro(QStringLiteral("none")),
        Macro(QStringLiteral("first"), {HotKey(1)}),
    });
    macros = Macros(*group);
    std::vector<MMacro*> reversed(macros.rbegin(), macros.rend());
    std::stable_sort(reversed.begin(), reversed.end(),
                     [](MMacro* a, MMacro* b) { return MMacro::CompareByTrigger(a, b, nullptr) < 0; });
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_EQ(reversed[0]->GetName(), QStringLiteral("none")) << "no trigger first";
    EXPECT_EQ(reversed[1]->GetName(), QStringLiteral("first"));
    EXPECT_EQ(reversed[2], macros[0]) << "equal triggers and names: the lower serial number first";
    EXPECT_EQ(reversed[3], macros[1]);
    EXPECT_EQ(MMacro::CompareByTrigger(macros[0], macros[0]), 0);

    // Enabled first, then by name.
    macros[3]->SetIsActive(false);
    EXPECT_LT(MMacro::CompareByEnabled(macros[2], macros[3]), 0);
    EXPECT_GT(MMacro::CompareByEnabled(macros[3], macros[2]), 0);
    EXPECT_LT(MMacro::CompareByEnabled(macros[3 - 1], macros[0]), 0) << "none before same";
}

TEST_F(EditorOperationsTest, LookupsAndCreationOrder)
{
    QVariantMap older = Macro(QStringLiteral("Twin"));
    older.insert(QStringLiteral("CreationDate"), 100.0);
    QVariantMap newer = Macro(QStringLiteral("Twin"));
    newer.insert(QStringLiteral("CreationDate"), 200.0);
    MMacroGroup* group = LoadGroup({older, newer, Macro(QStringLiteral("Alpha"))});
    const std::vector<MMacro*> macros = Macros(*group);
    EXPECT_EQ(group->FindMacroByName(QStringLiteral("TWIN")), macros[1]) << "the higher serial number";
    EXPECT_EQ(group->FindMacroByName(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(group->FindFirstMacro(), macros[2]);
    EXPECT_LT(MMacroSerializedObject::CompareByCreation(macros[1], macros[0]), 0) << "the later first";
    EXPECT_EQ(MMacroSerializedObject::CompareByCreation(macros[0], macros[0]), 0);

    group->DeleteMacro(macros[2]);
    EXPECT_EQ(group->MacroCount(), 2u);
    EXPECT_EQ(group->FindFirstMacro(), macros[0]) << "equal names: the older macro";

    // Smart groups, then groups, then macros.
    const MMacroSmartGroup smart(QVariantMap{{QStringLiteral("Name"), QStringLiteral("zzz")},
                                             {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("used:1h")}}});
    EXPECT_LT(MMacroSmartGroup::CompareAlphabeticallyEntries(&smart, group), 0);
    EXPECT_LT(MMacroSmartGroup::CompareAlphabeticallyEntries(group, macros[0]), 0);
    EXPECT_GT(MMacroSmartGroup::CompareAlphabeticallyEntries(macros[0], &smart), 0);
    EXPECT_TRUE(smart.IsTimeSensitive());
    EXPECT_TRUE(PlistFromData(smart.GetXML().toUtf8()));
}

TEST_F(EditorOperationsTest, CanTriggerForEveryTargetingAndTriggerKind)
{
    const XApplicationIdentifier listed(MacroTests::Identity(MacroTests::App(QStringLiteral("Listed"), QStringLiteral("org.example.listed"))));
    const XApplicationIdentifier other(MacroTests::Identity(MacroTests::App(QStringLiteral("Other"), QStringLiteral("org.example.other"))));
    // Launch, Activate, Deactivate, Quit, WhileActive, WhileRunning; for a trigger on an
    // application the one-entry list does not hold, then on the listed one.
    const struct
    {
        MacroAppTargetType type;
        const char* forOther;
        const char* forListed;
    } cases[] = {
        {kMacroAppTargetAll, "111111", "111111"},
        {kMacroAppTargetIncluded, "000011", "000000"},
        {kMacroAppTargetExcluded, "011011", "111111"},
        {kMacroAppTargetRunning, "011011", "111111"},
        {kMacroAppTargetRunningNotActive, "000001", "000001"},
        {kMacroAppTargetNotRunning, "000000", "000000"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(MMacroAppTarget::kTypeNames[each.type]);
        MMacroAppTarget target;
        target.SetTargetingType(each.type);
        XApplicationList list;
        list.Append(listed);
        target.SetAppTargetingList(list);
        QString forOther, forListed;
        for (int kind = 0; kind < 6; ++kind)
        {
            forOther += target.CanTriggerFor(kind, other) ? u'1' : u'0';
            forListed += target.CanTriggerFor(kind, listed) ? u'1' : u'0';
        }
        EXPECT_EQ(forOther, QLatin1String(each.forOther));
        EXPECT_EQ(forListed, QLatin1String(each.forListed));
    }
    // Two applications in the list: Excluded and Running can fire for any other.
    MMacroAppTarget running;
    running.SetTargetingType(kMacroAppTargetRunning);
    XApplicationList two;
    two.Append(listed);
    two.Append(XApplicationIdentifier(MacroTests::Identity(MacroTests::App(QStringLiteral("Third"), QStringLiteral("org.example.third")))));
    running.SetAppTargetingList(two);
    EXPECT_TRUE(running.CanTriggerFor(0, other));
}

TEST_F(EditorOperationsTest, AlwaysActiveQuestions)
{
    MMacroGroup* group = LoadGroup({});
    EXPECT_TRUE(group->IsAlwaysActive());
    QString name;
    EXPECT_FALSE(group->IsAlwaysActiveInOneApplication(name));

    XApplicationList list;
    list.Append(XApplicationIdentifier(MacroTests::Identity(MacroTests::App(QStringLiteral("Writer.app"), QStringLiteral("org.example.writer")))));
    group->GetAppTarget().SetAppTargetingList(list);
    group->GetAppTarget().SetTargetingType(kMacroAppTargetIncluded);
    EXPECT_FALSE(group->IsAlwaysActive());
    EXPECT_TRUE(group->IsAlwaysActiveInOneApplication(name));
    EXPECT_EQ(name, QStringLiteral("Writer"));
    for (MacroGroupActivateType type : {kMacroGroupActivateOnceAfterTrigger, kMacroGroupActivateAlwaysWithPalette})
    {
        group->SetActivateType(type);
        EXPECT_FALSE(group->IsAlwaysActiveInOneApplication(name));
    }
    group->SetActivateType(kMacroGroupActivateActiveAndWithPalette);
    EXPECT_TRUE(group->IsAlwaysActiveInOneApplication(name));
}

TEST(StringSearcherEditor, SampleAndCompletionTexts)
{
    const QString first = StringSearcher::RandomInitialSearchString();
    QStringList seen{first};
    for (int call = 2; call <= 17; ++call)
        seen << StringSearcher::RandomInitialSearchString();
    // Whatever call came first, the samples go round in sixteen.
    EXPECT_EQ(seen[16], first);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 16);
    EXPECT_TRUE(seen.contains(QStringLiteral("all:")));
    EXPECT_TRUE(seen.contains(QStringLiteral("size:10000")));

    const QStringList& completions = StringSearcher::SearchStringCompletions();
    EXPECT_EQ(completions.size(), 23);
    EXPECT_EQ(completions.at(2), QStringLiteral("trigger:\u2318Tab"));
    EXPECT_EQ(completions.last(), QStringLiteral("size:10000"));

    const struct
    {
        const char* search;
        bool timeSensitive;
    } cases[] = {{"size:10000", false}, {"used:1h", true}, {"created:1d", true}, {"modified:1w name:x", true},
                 {"all:", false}, {"word", false}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.search);
        EXPECT_EQ(StringSearcher(QString::fromUtf8(each.search)).IsTimeSensitive(), each.timeSensitive);
    }
}

TEST_F(EditorOperationsTest, SearchIndexTextLeavesOutActionNumbers)
{
    TestSupport::ScopedTestClock clock;
    QVariantMap entry = Macro(QStringLiteral("Indexed"), {}, {Comment(QStringLiteral("zebra crossing"), 987654321)});
    entry.insert(QStringLiteral("CreationDate"), 100.0);
    entry.insert(QStringLiteral("ModificationDate"), 200.0);
    MMacroGroup* group = LoadGroup({entry});
    const MMacro* macro = Macros(*group).at(0);
    StringSearchee record;
    macro->AddMatchStrings(record);
    StringSearchee::ContentAttributes attributes;
    record.AddContentCreationModificationText(attributes);
    ASSERT_TRUE(attributes.textContent);
    EXPECT_TRUE(attributes.textContent->contains(QStringLiteral("Indexed")));
    EXPECT_TRUE(attributes.textContent->contains(macro->GetUID()));
    // Action numbers are not content.
    EXPECT_FALSE(attributes.textContent->contains(QStringLiteral("987654321"))) << attributes.textContent->toStdString();
    EXPECT_EQ(attributes.contentCreationDate, 100.0);
    EXPECT_EQ(attributes.contentModificationDate, 200.0);

    StringSearchee::ContentAttributes none;
    StringSearchee().AddContentCreationModificationText(none);
    EXPECT_FALSE(none.textContent) << "an empty record gives no text";
}

TEST_F(EditorOperationsTest, PaletteEntryOfALooseMacroKeepsItAlive)
{
    std::weak_ptr<MMacro> watched;
    MacroPaletteItem item;
    {
        auto macro = std::make_shared<MMacro>();
        macro->SetName(QStringLiteral("Loose"));
        watched = macro;
        item = MMacro::LoosePaletteItem(std::move(macro));
    }
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(item.mLooseMacro->GetName(), QStringLiteral("Loose"));
    EXPECT_EQ(item.mMacroUID, watched.lock()->GetUID());
    item = MacroPaletteItem();
    EXPECT_TRUE(watched.expired());
}

TEST(ApplicationIdentityEditor, MadeFromAPathWithAMatchTypeAndTranslocation)
{
    EXPECT_FALSE(XApplicationIdentifier().IsTranslocated()) << "an identity made from nothing";
    // A program in a temporary folder looks moved there; one installed does not.
    const QString path = TestSupport::TestRoot() + QStringLiteral("/tool");
    ASSERT_TRUE(TestSupport::WriteFile(path, QByteArrayLiteral("#!/bin/sh\n")));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const XApplicationIdentifier byPath(path, kApplicationIdentifierMatchPath);
    EXPECT_EQ(byPath.GetMatchType(), kApplicationIdentifierMatchPath);
    EXPECT_EQ(byPath.GetPath(), path);
    EXPECT_EQ(byPath.IsTranslocated(), path.startsWith(QLatin1String("/tmp/")));
    const XApplicationIdentifier installed(QStringLiteral("/usr/bin/env"), kApplicationIdentifierMatchBundleID);
    EXPECT_EQ(installed.GetMatchType(), kApplicationIdentifierMatchBundleID);
    EXPECT_FALSE(installed.IsTranslocated());
}

} // namespace MacroEditorOperationsTests

// Bringing macros, groups and smart groups into the model: the insertion's UID mappings, the
// paste repairs that follow them, importing exported items into a loaded model, and the domain's
// group operations of the editor.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "LogTestSupport.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Platform.h"
#include "Triggers/TFolderTrigger.h"
#include "Triggers/TMIDITrigger.h"

namespace
{
using MacroTests::ModelTest;

const QVariantMap kInsertionLogging{{QStringLiteral("Debug"), QStringLiteral("MacroInsertion")}};

QVariantMap Comment(qint64 actionUID)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), QStringLiteral("note")},
            {QStringLiteral("Text"), QString()},
            {QStringLiteral("ActionUID"), actionUID}};
}

QVariantMap ExecuteMacro(const QString& macroUID, qint64 actionUID)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("ExecuteMacro")},
            {QStringLiteral("MacroUID"), macroUID},
            {QStringLiteral("ActionUID"), actionUID}};
}

QVariantMap Macro(const QString& name, const QString& uid, const QVariantList& actions = {})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), actions}};
}

QVariantMap Group(const QString& name, const QString& uid, const QVariantList& macros)
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("UID"), uid}, {QStringLiteral("Macros"), macros}};
}

QVariantMap SmartGroup(const QString& name, const QString& uid)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("all:")}}};
}

QStringList AssertionLines()
{
    QStringList lines = ScopedLogPreferences::Lines();
    lines.removeIf([](const QString& line) { return !line.startsWith(QStringLiteral("Assertion Failed")); });
    return lines;
}

QString ExecutedUID(const MMacro* macro)
{
    const auto list = macro->GetActionList();
    const auto* execute = list->Count() ? dynamic_cast<const AExecuteMacro*>(list->GetAction(0)) : nullptr;
    return execute ? execute->GetMacroUID() : QString();
}

class InsertionTest : public ModelTest
{
protected:
    // Insertions are the editor's: its registry of action UIDs decides which copies renumber.
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        ModelTest::SetUp();
        MMacroDomain::ResetEditorStateForTesting();
    }
    void TearDown() override
    {
        if (MMacroInsertion::CurrentlyInserting())
            MMacroInsertion::Finish();
        ModelTest::TearDown();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
        MMacroDomain::ResetEditorStateForTesting();
    }

    MMacroGroup* Load(const QVariantList& groups)
    {
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        MMacroDomain::NoteActionUIDsInUse();
        MMacroGroup* first = nullptr;
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
            if (!first)
                first = group;
        });
        return first;
    }

    std::vector<MMacroGroup*> Groups() const
    {
        std::vector<MMacroGroup*> groups;
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) { groups.push_back(group); });
        return groups;
    }

    std::vector<MMacro*> MacrosNamed(const QString& name) const
    {
        std::vector<MMacro*> found;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (macro->GetName() == name)
                found.push_back(macro);
        });
        std::sort(found.begin(), found.end(), [](MMacro* a, MMacro* b) { return a->SerialNumber() < b->SerialNumber(); });
        return found;
    }
};

TEST_F(InsertionTest, MappingsAnswerWhatWasRecordedAndMisuseIsReportedOnly)
{
    ScopedLogPreferences logging(kInsertionLogging);
    EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
    MMacroInsertion::Start();
    EXPECT_TRUE(MMacroInsertion::CurrentlyInserting());
    EXPECT_EQ(MMacroInsertion::GetMapping(QStringLiteral("NEVER-SEEN")), QStringLiteral("NEVER-SEEN"));
    EXPECT_EQ(MMacroInsertion::GetReverseMapping(QStringLiteral("NEVER-SEEN")), QStringLiteral("NEVER-SEEN"));
    EXPECT_EQ(MMacroInsertion::GetReverseMapping(QString()), std::nullopt);
    EXPECT_EQ(MMacroInsertion::GetMapping(QString()), QString());

    MMacroInsertion::AddMapping(QStringLiteral("OLD"), QStringLiteral("NEW"));
    EXPECT_EQ(MMacroInsertion::GetMapping(QStringLiteral("OLD")), QStringLiteral("NEW"));
    EXPECT_EQ(MMacroInsertion::GetReverseMapping(QStringLiteral("NEW")), QStringLiteral("OLD"));
    EXPECT_TRUE(AssertionLines().isEmpty()) << AssertionLines().join(u'\n').toStdString();

    // Each misuse is reported, and the insertion goes on as asked.
    const struct
    {
        std::function<void()> misuse;
        const char* assertion;
    } cases[] = {
        {[] { MMacroInsertion::AddMapping(QString(), QStringLiteral("X")); }, "!IsEmpty( oldUID )"},
        {[] { MMacroInsertion::AddMapping(QStringLiteral("SAME"), QStringLiteral("SAME")); },
         "![oldUID isEqualToString:newUID]"},
        {[] { MMacroInsertion::AddMapping(QStringLiteral("OLD"), QStringLiteral("OTHER")); },
         "!gUIDMap[oldUID] or [gUIDMap[oldUID] isEqualToString:newUID]"},
        {[] { MMacroInsertion::AddMapping(QStringLiteral("ELSE"), QStringLiteral("OTHER")); },
         "!gReverseUIDMap[newUID] or [gReverseUIDMap[newUID] isEqualToString:oldUID]"},
        {[] { MMacroInsertion::RemoveMapping(QStringLiteral("GONE"), QStringLiteral("NEW")); }, "gUIDMap[oldUID]"},
        // A second start begins afresh.
        {[] { MMacroInsertion::Start(); }, "!CurrentlyInserting()"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.assertion);
        if (QLatin1String(each.assertion) == QLatin1String("gUIDMap[oldUID]"))
        {
            // Conflicting mappings still replace the earlier ones.
            EXPECT_EQ(MMacroInsertion::GetMapping(QStringLiteral("OLD")), QStringLiteral("OTHER"));
            EXPECT_EQ(MMacroInsertion::GetMapping(QStringLiteral("ELSE")), QStringLiteral("OTHER"));
        }
        ScopedLogPreferences scope(kInsertionLogging);
        each.misuse();
        const QStringList lines = AssertionLines();
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Assertion Failed: ") + QLatin1String(each.assertion)))
            << lines[0].toStdString();
    }
    EXPECT_EQ(MMacroInsertion::GetMapping(QStringLiteral("ELSE")), QStringLiteral("ELSE"));

    MMacroInsertion::Finish();
    EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
    ScopedLogPreferences after(kInsertionLogging);
    MMacroInsertion::Finish();
    EXPECT_TRUE(AssertionLines().value(0).startsWith(QStringLiteral("Assertion Failed: CurrentlyInserting()")));
}

TEST_F(InsertionTest, EveryFinishEndsTheInsertionWithItsLogLine)
{
    MMacroGroup* group = Load({Group(QStringLiteral("G"), QStringLiteral("G-UID"),
                                     {Macro(QStringLiteral("A"), QStringLiteral("A-UID"), {Comment(1)})})});
    ASSERT_NE(group, nullptr);
    MMacro* macro = MacrosNamed(QStringLiteral("A")).at(0);
    HActionList list;
    const struct
    {
        const char* line;
        std::function<void()> finish;
    } cases[] = {
        {"Finish insertion and ignore UIDs", [] { MMacroInsertion::Finish(); }},
        {"Finish insertion of set of 0 actions", [] { MMacroInsertion::Finish(std::vector<HBaseAction*>()); }},
        {"Finish insertion of set of 0 actions", [&] { MMacroInsertion::Finish(list); }},
        {"Finish insertion of set of 1 macros", [&] { MMacroInsertion::Finish(std::set<MMacro*>{macro}); }},
        // A macro listed twice is one macro of the set.
        {"Finish insertion of set of 1 macros", [&] { MMacroInsertion::Finish(std::vector<MMacro*>{macro, macro}); }},
        {"Finish insertion of set of 1 macro groups",
         [&] { MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{group}); }},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        ScopedLogPreferences logging(kInsertionLogging);
        MMacroInsertion::Start();
        each.finish();
        EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
        const QStringList lines = ScopedLogPreferences::Lines();
        EXPECT_TRUE(lines.contains(QStringLiteral("Start insertion"))) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.contains(QLatin1String(each.line))) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(AssertionLines().isEmpty()) << AssertionLines().join(u'\n').toStdString();
    }
}

TEST_F(InsertionTest, PastedMacrosReferToEachOthersCopies)
{
    MMacroGroup* group = Load({Group(QStringLiteral("G"), QStringLiteral("G-UID"),
                                     {Macro(QStringLiteral("Target"), QStringLiteral("TARGET"), {Comment(1)}),
                                      Macro(QStringLiteral("Caller"), QStringLiteral("CALLER"),
                                            {ExecuteMacro(QStringLiteral("TARGET"), 2)}),
                                      Macro(QStringLiteral("Outside"), QStringLiteral("OUTSIDE"),
                                            {ExecuteMacro(QStringLiteral("TARGET"), 3)})})});
    MMacro* target = MacrosNamed(QStringLiteral("Target")).at(0);
    MMacro* caller = MacrosNamed(QStringLiteral("Caller")).at(0);
    MMacro* outside = MacrosNamed(QStringLiteral("Outside")).at(0);

    // The Caller and Target are pasted; the Outside macro is pasted alone afterwards.
    ScopedLogPreferences logging(kInsertionLogging);
    MMacroInsertion::Start();
    MMacro* targetCopy = target->Clone(CloneFor::kInsertion).release();
    MMacro* callerCopy = caller->Clone(CloneFor::kInsertion).release();
    group->InsertMacro(targetCopy);
    group->InsertMacro(callerCopy);
    MMacroInsertion::Finish(std::vector<MMacro*>{callerCopy, targetCopy});

    MMacroInsertion::Start();
    MMacro* outsideCopy = outside->Clone(CloneFor::kInsertion).release();
    group->InsertMacro(outsideCopy);
    MMacroInsertion::Finish(std::vector<MMacro*>{outsideCopy});

    EXPECT_EQ(ExecutedUID(callerCopy), targetCopy->GetUID());
    EXPECT_EQ(ExecutedUID(caller), QStringLiteral("TARGET")) << "the source stays as it was";
    EXPECT_EQ(ExecutedUID(outsideCopy), QStringLiteral("TARGET")) << "a macro not pasted with it keeps its reference";
    // Copies get action UIDs of their own; the sources keep theirs.
    EXPECT_EQ(caller->GetActionList()->GetAction(0)->GetActionUID(), 2);
    const int64_t copyUID = callerCopy->GetActionList()->GetAction(0)->GetActionUID();
    EXPECT_NE(copyUID, 0);
    EXPECT_NE(copyUID, 2);
    EXPECT_EQ(MMacroDomain::SearchForMacroForActionUID(copyUID), callerCopy);
    EXPECT_EQ(MMacroDomain::SearchForActionByUID(copyUID), callerCopy->GetActionList()->GetAction(0));
    EXPECT_EQ(MMacroDomain::SearchForActionByUID(0), nullptr);
    EXPECT_EQ(MMacroDomain::SearchForMacroForActionUID(987654), nullptr);
    EXPECT_TRUE(AssertionLines().isEmpty()) << AssertionLines().join(u'\n').toStdString();
}

TEST_F(InsertionTest, ClonesForDisplayKeepTimesAndForInsertionRecordOneMappingEach)
{
    TestSupport::ScopedTestClock clock;
    QVariantMap a = Macro(QStringLiteral("A"), QStringLiteral("A-UID"), {Comment(1)});
    a.insert(QStringLiteral("CreationDate"), 1000.0);
    a.insert(QStringLiteral("ModificationDate"), 1500.0);
    QVariantMap b = Macro(QStringLiteral("B"), QStringLiteral("B-UID"), {Comment(2)});
    b.insert(QStringLiteral("CreationDate"), 2000.0);
    QVariantMap g = Group(QStringLiteral("G"), QStringLiteral("G-UID"), {a, b});
    g.insert(QStringLiteral("CreationDate"), 500.0);
    MMacroGroup* group = Load({g});
    ASSERT_NE(group, nullptr);
    clock.Advance(100000);
    const double now = Platform::Clock::Get().AbsoluteTime();

    {
        ScopedLogPreferences logging(kInsertionLogging);
        const std::unique_ptr<MMacroGroup> display = group->Clone(CloneFor::kDisplayOnlyReference);
        EXPECT_NE(display->GetUID(), group->GetUID());
        EXPECT_EQ(display->CreationTime(), 500.0);
        std::vector<MMacro*> macros;
        display->GetEveryMacro(macros);
        ASSERT_EQ(macros.size(), 2u);
        std::set<double> times;
        for (MMacro* macro : macros)
            times.insert(macro->CreationTime());
        EXPECT_EQ(times, (std::set<double>{1000.0, 2000.0}));
        EXPECT_TRUE(AssertionLines().isEmpty()) << "display clones need no insertion";
    }

    ScopedLogPreferences logging(kInsertionLogging);
    MMacroInsertion::Start();
    const std::unique_ptr<MMacroGroup> copy = group->Clone(CloneFor::kInsertion);
    EXPECT_EQ(copy->CreationTime(), now);
    EXPECT_EQ(MMacroInsertion::GetMapping(QStringLiteral("G-UID")), copy->GetUID());
    std::vector<MMacro*> macros;
    copy->GetEveryMacro(macros);
    ASSERT_EQ(macros.size(), 2u);
    std::set<QString> mapped;
    for (MMacro* macro : macros)
    {
        EXPECT_EQ(macro->CreationTime(), now);
        EXPECT_EQ(macro->GetOwningGroup(), copy.get());
        mapped.insert(MMacroInsertion::GetReverseMapping(macro->GetUID()).value_or(QString()));
    }
    EXPECT_EQ(mapped, (std::set<QString>{QStringLiteral("A-UID"), QStringLiteral("B-UID")}));
    MMacroInsertion::Finish();
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString& line) { return line.startsWith(QStringLiteral("MMacroInsertion AddMapping")); }),
              3);

    // Outside an insertion a clone to insert is reported, and still made.
    ScopedLogPreferences outside(kInsertionLogging);
    const std::unique_ptr<MMacro> stray = MacrosNamed(QStringLiteral("A")).at(0)->Clone(CloneFor::kInsertion);
    EXPECT_NE(stray, nullptr);
    EXPECT_TRUE(AssertionLines().join(u'\n').contains(
        QStringLiteral("what == CloneFor::kDisplayOnlyReference or MMacroInsertion::CurrentlyInserting()")));
}

TEST_F(InsertionTest, ImportMergesIntoSameNamedGroupsAndSkipsBrokenItems)
{
    QVariantMap existingGroup = Group(QStringLiteral("Tools"), QStringLiteral("TOOLS"),
                                      {Macro(QStringLiteral("Old"), QStringLiteral("OLD"), {Comment(1)})});
    Load({existingGroup});

    // An export of the same group (its own UIDs clash), a broken item, another group and a
    // smart group. The imported group's toggle refers to the group by its exported UID.
    const QVariantMap toggle{{QStringLiteral("MacroActionType"), QStringLiteral("MacroGroupToggle")},
                             {QStringLiteral("MacroGroupUID"), QStringLiteral("TOOLS")},
                             {QStringLiteral("ToggleMode"), QStringLiteral("Toggle")},
                             {QStringLiteral("ActionUID"), qint64(1)}};
    const QVariantList items{
        Group(QStringLiteral("tools"), QStringLiteral("TOOLS"),
              {Macro(QStringLiteral("New"), QStringLiteral("OLD"), {toggle})}),
        QVariantMap{{QStringLiteral("Name"), QStringLiteral("broken")}},
        Group(QStringLiteral("Other"), QStringLiteral("OTHER"),
              {Macro(QStringLiteral("Caller"), QStringLiteral("CALLER"), {ExecuteMacro(QStringLiteral("OLD"), 2)})}),
        SmartGroup(QStringLiteral("Everything"), QStringLiteral("SMART")),
    };
    std::vector<MMacro*> macros;
    std::vector<MMacroSmartGroup*> smartGroups;
    ScopedLogPreferences logging(kInsertionLogging);
    EXPECT_EQ(mDomain->MergePropertyListFromArray(items, true, macros, smartGroups), 3u);
    EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
    EXPECT_EQ(macros.size(), 2u);
    ASSERT_EQ(smartGroups.size(), 1u);
    EXPECT_EQ(smartGroups[0]->GetUID(), QStringLiteral("SMART"));

    const std::vector<MMacroGroup*> groups = Groups();
    ASSERT_EQ(groups.size(), 2u) << "the same-named group is joined, not added";
    MMacro* added = MacrosNamed(QStringLiteral("New")).at(0);
    EXPECT_EQ(added->GetOwningGroup()->GetUID(), QStringLiteral("TOOLS"));
    EXPECT_FALSE(added->IsActive()) << "imported disabled into an active group";
    EXPECT_NE(added->GetUID(), QStringLiteral("OLD"));
    const auto* toggleCopy = dynamic_cast<const AMacroGroupToggle*>(added->GetActionList()->GetAction(0));
    ASSERT_NE(toggleCopy, nullptr);
    EXPECT_EQ(toggleCopy->GetMacroGroupUID(), QStringLiteral("TOOLS"));
    EXPECT_NE(toggleCopy->GetActionUID(), 1) << "the action UID clashed with the loaded one";

    MMacroGroup* other = groups[1];
    EXPECT_EQ(other->GetName(), QStringLiteral("Other"));
    EXPECT_FALSE(other->IsActive()) << "a new group imported disabled";
    EXPECT_EQ(ExecutedUID(MacrosNamed(QStringLiteral("Caller")).at(0)), added->GetUID())
        << "references between imported items follow their new UIDs";
    EXPECT_TRUE(AssertionLines().isEmpty()) << AssertionLines().join(u'\n').toStdString();
}

TEST_F(InsertionTest, MalformedItemBetweenTwoGoodGroups)
{
    const QVariantList cases[] = {
        {Group(QStringLiteral("One"), QString(), {Macro(QStringLiteral("a"), QString(), {Comment(11)})}), QVariant(),
         Group(QStringLiteral("Two"), QString(), {Macro(QStringLiteral("b"), QString(), {Comment(12)})})},
        {Group(QStringLiteral("One"), QString(), {Macro(QStringLiteral("a"), QString(), {Comment(11)})}),
         QStringLiteral("not a dictionary"),
         Group(QStringLiteral("Two"), QString(), {Macro(QStringLiteral("b"), QString(), {Comment(12)})})},
        {Group(QStringLiteral("One"), QString(), {Macro(QStringLiteral("a"), QString(), {Comment(11)})}),
         Group(QStringLiteral("Bad"), QString(), {QVariantMap{{QStringLiteral("Name"), QStringLiteral("no actions")}}}),
         Group(QStringLiteral("Two"), QString(), {Macro(QStringLiteral("b"), QString(), {Comment(12)})})},
    };
    for (const QVariantList& items : cases)
    {
        SCOPED_TRACE(QVFormat("%@", items.at(1)).toStdString());
        mDomain->Empty();
        std::vector<MMacro*> macros;
        std::vector<MMacroSmartGroup*> smartGroups;
        const size_t count = mDomain->MergePropertyListFromArray(items, false, macros, smartGroups);
        std::vector<MMacroSerializedObject*> entries;
        mDomain->GetUnorderedEveryMacroGroupEntry(entries);
        QStringList names;
        for (auto* entry : entries)
            names << entry->GetName();
        names.removeAll(QStringLiteral("Bad"));
        EXPECT_EQ(names, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(macros.size(), 2u);
    }
    // Anything but an array adds nothing, and still ends its insertion.
    std::vector<MMacro*> macros;
    std::vector<MMacroSmartGroup*> smartGroups;
    EXPECT_EQ(mDomain->MergePropertyListFromArray(QVariantMap(), false, macros, smartGroups), 0u);
    EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
}

TEST_F(InsertionTest, UntitledNamesAndNameTests)
{
    EXPECT_EQ(mDomain->GetUntitledMacroGroupName(), QStringLiteral("Untitled Macro Group"));
    Load({Group(QStringLiteral("untitled macro group"), QString(), {}),
          Group(QStringLiteral("Untitled Macro Group 2"), QString(), {}),
          Group(QStringLiteral("Untitled Smart Group"), QString(), {}),
          SmartGroup(QStringLiteral("UNTITLED SMART GROUP"), QString())});
    EXPECT_TRUE(mDomain->MacroGroupWithNameExists(QStringLiteral("UNTITLED MACRO GROUP 2")));
    EXPECT_FALSE(mDomain->MacroGroupWithNameExists(QStringLiteral("Untitled Macro Group 3")));
    EXPECT_EQ(mDomain->GetUntitledMacroGroupName(), QStringLiteral("Untitled Macro Group 3"));
    // Each kind is named apart from the other.
    EXPECT_EQ(mDomain->GetUntitledMacroSmartGroupName(), QStringLiteral("Untitled Smart Group 2"));
}

TEST_F(InsertionTest, DefaultGroupMustBeGloballyActiveAndCannotBeDeleted)
{
    // Loading resets a default group's targeting; the editor may change it afterwards.
    Load({Group(QStringLiteral("Global Macro Group"), QStringLiteral("TARGETED"), {}),
          SmartGroup(QStringLiteral("S"), QStringLiteral("S-UID"))});
    MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("TARGETED"))
        ->GetAppTarget()
        .SetTargetingType(kMacroAppTargetIncluded);
    MMacroGroup* made = mDomain->GetDefaultMacroGroup();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetUID(), QStringLiteral("TARGETED"));
    EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
    EXPECT_EQ(mDomain->GetDefaultMacroGroup(), made) << "found the second time";

    std::vector<MMacroSerializedObject*> entries;
    mDomain->GetUnorderedEveryMacroGroupEntry(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[0]->GetAsMacroSmartGroup(), nullptr) << "smart groups first";

    {
        ScopedLogPreferences logging({});
        mDomain->DeleteMacroGroupEntry(made);
        EXPECT_EQ(AssertionLines().size(), 1);
    }
    mDomain->DeleteMacroGroupEntry(entries[0]);
    mDomain->GetUnorderedEveryMacroGroupEntry(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], made);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(QStringLiteral("S-UID")), nullptr);
}

} // namespace

namespace
{
TEST_F(InsertionTest, EveryEndOfAnInsertionReportsSharedActionUIDs)
{
    // Two loaded actions share a UID; a third action has none.
    Load({Group(QStringLiteral("G"), QStringLiteral("G-UID"),
                {Macro(QStringLiteral("A"), QStringLiteral("A-UID"), {Comment(5)}),
                 Macro(QStringLiteral("B"), QStringLiteral("B-UID"), {Comment(5), Comment(9)})})});
    MacrosNamed(QStringLiteral("B")).at(0)->GetActionList()->GetAction(1)->UseActionUID(0);
    MMacro* a = MacrosNamed(QStringLiteral("A")).at(0);
    const struct
    {
        const char* how;
        std::function<void()> finish;
    } cases[] = {
        {"ignoring UIDs", [] { MMacroInsertion::Finish(); }},
        {"over no actions", [] { MMacroInsertion::Finish(std::vector<HBaseAction*>()); }},
        {"over a set of no groups", [] { MMacroInsertion::Finish(std::set<MMacroSerializedObject*>()); }},
        {"over an unrelated macro", [&] { MMacroInsertion::Finish(std::set<MMacro*>{a}); }},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.how);
        ScopedLogPreferences logging({});
        MMacroInsertion::Start();
        each.finish();
        const QStringList lines = AssertionLines();
        const auto count = [&](const char* text) {
            return std::count_if(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("Assertion Failed: ") + QLatin1String(text) + u',');
            });
        };
        if (QLatin1String(each.how) == QLatin1String("over an unrelated macro"))
        {
            // A's copy of the shared UID is the one being fixed: it gets one of its own.
            EXPECT_NE(a->GetActionList()->GetAction(0)->GetActionUID(), 5);
            EXPECT_EQ(count("!uids.count( uid )"), 0) << lines.join(u'\n').toStdString();
        }
        else
            EXPECT_EQ(count("!uids.count( uid )"), 1) << lines.join(u'\n').toStdString();
        EXPECT_EQ(count("uid"), 1) << lines.join(u'\n').toStdString();
    }
}

TEST_F(InsertionTest, InsertionsInABatchShareOneCheckMadeAtItsEnd)
{
    Load({Group(QStringLiteral("G"), QStringLiteral("G-UID"),
                {Macro(QStringLiteral("A"), QStringLiteral("A-UID"), {Comment(5)}),
                 Macro(QStringLiteral("B"), QStringLiteral("B-UID"), {Comment(5)})})});
    const auto shared = [] {
        const QStringList lines = AssertionLines();
        return std::count_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Assertion Failed: !uids.count( uid ),"));
        });
    };
    {
        ScopedLogPreferences logging({});
        {
            const MMacroInsertion::BatchedUIDCheck batch;
            for (int i = 0; i < 3; ++i)
            {
                MMacroInsertion::Start();
                MMacroInsertion::Finish();
            }
            EXPECT_EQ(shared(), 0) << "the checks wait for the batch";
        }
        EXPECT_EQ(shared(), 1);
    }
    // A batch in which no insertion ended checks nothing; outside one, each end checks again.
    ScopedLogPreferences logging({});
    {
        const MMacroInsertion::BatchedUIDCheck batch;
    }
    EXPECT_EQ(shared(), 0);
    MMacroInsertion::Start();
    MMacroInsertion::Finish();
    EXPECT_EQ(shared(), 1);
}

TEST(MMacroDomainActionUIDs, SortedAsAComparisonSortWould)
{
    std::mt19937_64 random(7);
    for (const size_t size : {size_t(0), size_t(10), size_t(5000), size_t(70000)})
        for (const int64_t range : {int64_t(1000), int64_t(1) << 40, int64_t(-1)})
        {
            SCOPED_TRACE(QVFormat("%lu of range %lld", (unsigned long)size, (long long)range).toStdString());
            std::vector<int64_t> uids(size);
            for (int64_t& uid : uids)
                uid = range > 0 ? int64_t(random() % uint64_t(range)) : int64_t(random());
            std::vector<int64_t> expected = uids;
            std::sort(expected.begin(), expected.end());
            MMacroDomain::SortActionUIDs(uids);
            EXPECT_EQ(uids, expected);
        }
}
} // namespace

namespace
{
TEST_F(InsertionTest, LibraryIconComesFromTheFirstItemOnly)
{
    const QVariantMap withMacro = Group(QStringLiteral("G"), QString(), {Macro(QStringLiteral("m"), QString(), {Comment(1)})});
    const QVariantMap empty = Group(QStringLiteral("E"), QString(), {});
    const struct
    {
        const char* why;
        QVariant array;
        bool image;
    } cases[] = {
        {"a group with a macro", QVariantList{withMacro}, true},
        {"a group without macros", QVariantList{empty, withMacro}, false},
        {"a smart group", QVariantList{SmartGroup(QStringLiteral("S"), QString())}, true},
        {"a broken first item", QVariantList{QStringLiteral("text"), withMacro}, false},
        {"an empty array", QVariantList(), false},
        {"not an array", withMacro, false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.why);
        EXPECT_EQ(MMacroDomain::GetImageForDisplayFromLibraryArray(each.array).Defined(), each.image);
        EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
        std::vector<MMacroSerializedObject*> entries;
        mDomain->GetUnorderedEveryMacroGroupEntry(entries);
        EXPECT_TRUE(entries.empty()) << "the items are only looked at";
    }
}
} // namespace

namespace
{
TEST_F(InsertionTest, AMacrosOwnRepairGivesItsCopiedActionsUIDsOfTheirOwn)
{
    MMacroGroup* group = Load({Group(QStringLiteral("G"), QStringLiteral("G-UID"),
                                     {Macro(QStringLiteral("Source"), QStringLiteral("SOURCE"), {Comment(1), Comment(2)})})});
    MMacro* source = MacrosNamed(QStringLiteral("Source")).at(0);
    MMacro* copy = source->Clone(CloneFor::kDisplayOnlyReference).release();
    group->InsertMacro(copy);
    copy->EnsureUniqueActionUID();
    const auto uidsOf = [](const MMacro* macro) {
        std::set<int64_t> uids;
        for (const auto& action : *macro->GetActionList())
            uids.insert(action->GetActionUID());
        return uids;
    };
    EXPECT_EQ(uidsOf(source), (std::set<int64_t>{1, 2}));
    const std::set<int64_t> copied = uidsOf(copy);
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_FALSE(copied.count(1) || copied.count(2) || copied.count(0));
    // Repaired again, nothing changes.
    copy->EnsureUniqueActionUID();
    EXPECT_EQ(uidsOf(copy), copied);
}
} // namespace

namespace
{
// The editor's rules for new objects hold only in its role.
class InsertionEditorRole
{
public:
    InsertionEditorRole() : mPrevious(Platform::GetProcessRole()) { Platform::SetProcessRole(Platform::ProcessRole::Editor); }
    ~InsertionEditorRole() { Platform::SetProcessRole(mPrevious); }

private:
    Platform::ProcessRole mPrevious;
};

TEST_F(InsertionTest, TheEditorMakesMacrosAndGroupsOnlyInsideAnInsertionExceptToShowThem)
{
    InsertionEditorRole editor;
    const QVariantMap emptyGroup{{QStringLiteral("Macros"), QVariantList()}};
    struct Case
    {
        const char* name;
        bool inside;
        std::function<void()> make;
        int reports;
    };
    const MMacro shown(true);
    const Case cases[] = {
        {"a macro outside", false, [] { MMacro macro; }, 1},
        {"a macro to show only, outside", false, [] { MMacro macro(true); }, 0},
        {"a macro inside", true, [] { MMacro macro; }, 0},
        {"a macro loaded outside", false, [] { MMacro macro(QVariant(Macro(QStringLiteral("M"), QStringLiteral("LOADED")))); }, 1},
        {"a group outside", false, [&] { MMacroGroup group(emptyGroup); }, 1},
        {"a group inside", true, [&] { MMacroGroup group(emptyGroup); }, 0},
        {"a macro cloned to show it, outside", false, [&] { shown.Clone(CloneFor::kDisplayOnlyReference); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogPreferences logging(kInsertionLogging);
        if (c.inside)
            MMacroInsertion::Start();
        c.make();
        if (c.inside)
            MMacroInsertion::Finish();
        const QStringList lines = AssertionLines();
        EXPECT_EQ(lines.filter(QStringLiteral("Assertion Failed: MMacroInsertion::CurrentlyInserting()")).size(), c.reports)
            << lines.join(u'\n').toStdString();
    }
}

TEST_F(InsertionTest, APastedMacrosTriggersGetTheirRepairsAndAnEditPreparesThem)
{
    MMacroGroup* group = Load({Group(QStringLiteral("G"), QStringLiteral("G-UID"),
                                     {Macro(QStringLiteral("Source"), QStringLiteral("SOURCE"), {Comment(1)})})});
    MMacro* source = MacrosNamed(QStringLiteral("Source")).at(0);
    TTriggerList triggers;
    triggers.push_back(std::make_unique<TFolderTrigger>());
    auto midi = std::make_unique<TMIDITrigger>();
    midi->UpdateForNew();
    triggers.push_back(std::move(midi));
    source->SetTriggerList(std::move(triggers));
    const auto folderOf = [](const MMacro* macro) { return &static_cast<const TFolderTrigger&>(*macro->GetTriggerList().at(0)); };
    const auto midiOf = [](const MMacro* macro) { return &static_cast<const TMIDITrigger&>(*macro->GetTriggerList().at(1)); };
    const QString watched = folderOf(source)->GetInterest().mUID;

    MMacroInsertion::Start();
    MMacro* copy = source->Clone(CloneFor::kInsertion).release();
    group->InsertMacro(copy);
    EXPECT_EQ(folderOf(copy)->GetInterest().mUID, watched) << "a clone is a copy until it is pasted";
    MMacroInsertion::Finish(std::set<MMacro*>{copy});
    EXPECT_NE(folderOf(copy)->GetInterest().mUID, watched) << "the copy watches under a number of its own";
    EXPECT_FALSE(folderOf(copy)->GetInterest().mUID.isEmpty());
    EXPECT_EQ(folderOf(source)->GetInterest().mUID, watched);

    EXPECT_TRUE(midiOf(copy)->GetAllowRecording());
    copy->UpdateForStartingEdit();
    EXPECT_FALSE(midiOf(copy)->GetAllowRecording());
    EXPECT_TRUE(midiOf(source)->GetAllowRecording()) << "only the edited macro is prepared";
}
} // namespace

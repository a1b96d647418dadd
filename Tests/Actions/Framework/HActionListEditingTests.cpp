#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "Actions/ActionTestSupport.h"
#include <QDir>
#include <QFile>
#include <QUrl>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Files/AOpen1File.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "LogTestSupport.h"
#include "Macros/MacroTestSupport.h"
#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
QStringList Titles(const HActionList& list)
{
    QStringList titles;
    list.DoForEveryAction([&](HBaseAction& action) { titles << action.GetActionName(); });
    return titles;
}

// A list of Comment actions named by the letters of `names`.
std::unique_ptr<HActionList> Named(const QString& names)
{
    auto list = std::make_unique<HActionList>();
    for (const QChar name : names)
    {
        auto action = Load(Comment());
        action->SetActionName(QString(name));
        list->AppendAction(std::move(action));
    }
    return list;
}

QVariantMap GroupOf(const QVariantList& actions)
{
    return QVariantMap{{"MacroActionType", "Group"}, {"Actions", actions}, {"TimeOutAbortsMacro", true}};
}

TEST(HActionListEditing, Relocations)
{
    struct Case
    {
        qsizetype from;
        qsizetype to;
        const char* result;
    } cases[] = {
        {0, 2, "BCAD"}, {3, 1, "ADBC"}, {1, 1, "ABCD"}, {0, 3, "BCDA"}, {3, 0, "DABC"}, {2, 3, "ABDC"},
    };
    for (const Case& c : cases)
    {
        auto list = Named("ABCD");
        list->RelocateActionToIndex(c.from, c.to);
        EXPECT_EQ(Titles(*list).join(""), QString::fromLatin1(c.result)) << c.from << " -> " << c.to;
        EXPECT_EQ(list->Count(), 4);
    }
}

TEST(HActionListEditing, RemovingExtractingAndFinding)
{
    auto list = Named("ABCD");
    HBaseAction* c = list->GetAction(2);
    EXPECT_EQ(list->IndexOfAction(c), 2);
    const auto stranger = Load(Comment());
    EXPECT_EQ(list->IndexOfAction(stranger.get()), std::numeric_limits<int64_t>::max());

    std::unique_ptr<HBaseAction> extracted = list->ExtractAndRemoveAction(2);
    EXPECT_EQ(extracted.get(), c);
    EXPECT_EQ(Titles(*list).join(""), "ABD");
    EXPECT_EQ(list->IndexOfAction(c), std::numeric_limits<int64_t>::max());
    list->RemoveActionAtIndex(0);
    EXPECT_EQ(Titles(*list).join(""), "BD");
    EXPECT_EQ(list->Count(), 2);

    EXPECT_TRUE(list->AnyEnabled());
    list->DoForEveryAction([](HBaseAction& action) { action.SetIsActive(false); });
    EXPECT_FALSE(list->AnyEnabled());
    list->Empty();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_FALSE(list->AnyEnabled());
}

TEST(HActionListEditing, AppendingFromAPropertyListSkipsWhatMakesNoAction)
{
    HActionList list;
    list.AppendActionsFromPList(QVariantList{Comment("one"), QVariantMap{{"MacroActionType", "Bogus"}}, QString("junk"), Pause()});
    EXPECT_EQ(list.Count(), 2);
    list.AppendActionsFromPList(QVariantMap{{"MacroActionType", "Comment"}});
    list.AppendActionsFromPList(QString("not an array"));
    EXPECT_EQ(list.Count(), 2);
}

TEST(HActionListEditing, NestedActionsAndContainers)
{
    HActionList list;
    list.AppendActionsFromPList(QVariantList{GroupOf({GroupOf({Comment("deep")})}), Comment("top")});
    HBaseAction* group = list.GetAction(0);
    HBaseAction* top = list.GetAction(1);
    HBaseAction* deep = nullptr;
    group->DoForEverySubAction([&](HBaseAction& action) {
        if (action.GetActionType() == HActionType::Comment)
            deep = &action;
    });
    ASSERT_TRUE(deep);
    EXPECT_TRUE(list.ContainsNestedAction(deep));
    EXPECT_TRUE(list.ContainsNestedAction(top));
    EXPECT_TRUE(group->ContainsNestedAction(deep));
    EXPECT_FALSE(group->ContainsNestedAction(top));
    EXPECT_FALSE(top->ContainsNestedAction(top));
    EXPECT_FALSE(group->IsEmptyOfActions());
    EXPECT_TRUE(top->IsEmptyOfActions());
    EXPECT_TRUE(Load(GroupOf({}))->IsEmptyOfActions());
    EXPECT_FALSE(top->ActionCouldBeRegExStrings());
}

TEST(HActionListEditing, SearchWithAndWithoutNestedActions)
{
    auto group = Load(GroupOf({Comment("findme")}));
    group->SetActionName("Outer");
    const auto comment = Load(Comment("other"));
    const StringSearcher empty{QString()};
    const StringSearcher findme{QStringLiteral("findme")};
    const StringSearcher outer{QStringLiteral("Outer")};
    EXPECT_TRUE(group->MatchesTextSearch(empty));
    EXPECT_TRUE(comment->MatchesTextSearch(empty));
    EXPECT_TRUE(group->MatchesTextSearch(findme));
    EXPECT_FALSE(group->MatchesTextSearchJustContainer(true, findme));
    EXPECT_TRUE(group->MatchesTextSearchJustContainer(true, outer));
    EXPECT_FALSE(group->MatchesTextSearchJustContainer(false, outer));
    EXPECT_FALSE(comment->MatchesTextSearch(findme));
    EXPECT_TRUE(comment->MatchesTextSearchJustContainer(true, findme)) << "an action without sub-actions";
}

TEST(HActionListEditing, TextForm)
{
    auto action = Load(Comment("in xml"));
    action->SetActionName("Named <here>");
    const QString xml = action->GetActionXML();
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.toStdString();
    const auto back = HBaseAction::CreateActionFromXML(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetActionName(), "Named <here>");
    EXPECT_EQ(back->GetActionType(), HActionType::Comment);

    const QString array = QString::fromUtf8(PlistToData(QVariantList{Comment()}, PlistFormat::XML).value());
    EXPECT_FALSE(HBaseAction::CreateActionFromXML(array));
    EXPECT_FALSE(HBaseAction::CreateActionFromXML("not a property list"));
    EXPECT_FALSE(HBaseAction::CreateActionFromXML(QString::fromUtf8(
        PlistToData(QVariantMap{{"MacroActionType", "Bogus"}}, PlistFormat::XML).value())));
    EXPECT_FALSE(HBaseAction::CreateActionFromXML(QString(HBaseAction::kMaximumXMLLength + 1, QLatin1Char(' '))));
    // Actions nested deeper than any list may hold are not walked: the level beyond the limit is
    // kept whole, unread, and fails when run.
    QVariantMap nested = Comment();
    for (int depth = 0; depth <= HBaseAction::kMaximumNesting; ++depth)
        nested = GroupOf({nested});
    EXPECT_TRUE(HBaseAction::CreateActionFromXML(QString::fromUtf8(PlistToData(nested, PlistFormat::XML).value())));
}

TEST(HActionListEditing, CopyingPutsTextAndTheActionOnTheClipboard)
{
    auto action = Load(Comment("copied"));
    action->SetActionName("Copy me");
    action->PlaceInClipboard();
    Platform::XPasteboard& pasteboard = Platform::XPasteboard::Current();
    const QVResult<QByteArray> text = pasteboard.Read(Platform::Utf8TextMimeType());
    ASSERT_TRUE(text) << text.error().toStdString();
    EXPECT_EQ(QString::fromUtf8(*text), "Copy me");
    // The array travels under its own target name, which the action lists paste from.
    const QVResult<QByteArray> actions = pasteboard.Read(HBaseAction::ActionArrayPasteboardType());
    ASSERT_TRUE(actions) << actions.error().toStdString();
    const QVResult<QVariant> array = PlistFromData(*actions);
    ASSERT_TRUE(array && PlistIsArray(*array));
    HActionList pasted;
    pasted.AppendActionsFromPList(*array);
    ASSERT_EQ(pasted.Count(), 1);
    EXPECT_EQ(pasted.GetAction(0)->GetActionName(), "Copy me");
}

class TryActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { mPosted.push_back(n.userInfo.value_or(QVariantMap())); },
            QStringLiteral("QV_DoExecuteActions"));
    }
    void TearDown() override { XNotificationCenter::RemoveEveryCocoaObserver(this); }
    std::vector<QVariantMap> mPosted;
};

TEST_F(TryActionsTest, PostsTheActionsForTheEngine)
{
    HActionList empty;
    empty.TryActions();
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(mPosted.size(), 1u);
    EXPECT_TRUE(PlistEqual(mPosted[0], QVariantMap{{"Actions", QVariantList{}}, {"Trying", true}}));

    auto action = Load(Comment("tried"));
    HActionList::TryAction(*action);
    HActionList::DoActionQuietly(*action);
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(mPosted.size(), 3u);
    EXPECT_TRUE(PlistEqual(mPosted[1].value("Trying"), true));
    EXPECT_EQ(PlistArray(mPosted[1].value("Actions")).value_or(QVariantList()).size(), 1);
    EXPECT_FALSE(mPosted[2].contains("Trying"));
    const QVariantList quietly = PlistArray(mPosted[2].value("Actions")).value_or(QVariantList());
    ASSERT_EQ(quietly.size(), 2);
    EXPECT_EQ(PlistDictionary(quietly[0]).value_or(QVariantMap()).value("MacroActionType"), "DontRotateStatusMenu");
    EXPECT_EQ(PlistDictionary(quietly[1]).value_or(QVariantMap()).value("MacroActionType"), "Comment");
}

// The registry of action numbers, kept in the Editor role.
class ActionUIDRegistryTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroDomain::ResetEditorStateForTesting();
        ModelTest::SetUp();
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
        MMacroDomain::ResetEditorStateForTesting();
    }
};

TEST_F(ActionUIDRegistryTest, NumbersAreHandedOutRegisteredAndReleased)
{
    auto a = Load(Comment());
    const int64_t first = a->GetActionUID();
    EXPECT_NE(first, 0) << "loading without a saved number gives one";
    a->UpdateToDefaultValues(true);
    EXPECT_EQ(a->GetActionUID(), first) << "a number is kept";
    auto b = Load(Comment());
    b->UpdateActionUID();
    EXPECT_GT(b->GetActionUID(), first);
    EXPECT_EQ(HBaseAction::HighestUsedActionUID(), b->GetActionUID());
    EXPECT_EQ(HBaseAction::GetActionForActionUID(first), a.get());
    EXPECT_EQ(HBaseAction::GetActionForActionUID(0), nullptr);
    const int64_t second = b->GetActionUID();
    b.reset();
    EXPECT_EQ(HBaseAction::GetActionForActionUID(second), nullptr);
    EXPECT_EQ(HBaseAction::HighestUsedActionUID(), first);
    a->UnuseActionUID();
    EXPECT_EQ(a->GetActionUID(), 0);
    EXPECT_EQ(HBaseAction::HighestUsedActionUID(), 0);
}

// A file's worth of numbers, registered and released out of order: every lookup still finds its
// holder, and a released number is nobody's.
TEST_F(ActionUIDRegistryTest, ManyNumbersReleasedOutOfOrderKeepTheRestFound)
{
    constexpr int64_t kActions = 5000;
    std::vector<std::unique_ptr<HBaseAction>> actions;
    for (int64_t i = 0; i < kActions; ++i)
    {
        actions.push_back(Load(Comment()));
        // Spread and close together at once, as renumbered and pasted files are.
        actions.back()->UseActionUID(i % 2 ? 1000 + i : (int64_t(1) << 40) + i * 4096);
    }
    std::vector<int64_t> released;
    for (int64_t step = 0; step < kActions; ++step)
    {
        const int64_t i = (step * 7919) % kActions;
        if (i % 3 != 0)
            continue;
        released.push_back(actions[size_t(i)]->GetActionUID());
        actions[size_t(i)].reset();
    }
    for (const auto& action : actions)
        if (action)
        {
            EXPECT_EQ(HBaseAction::GetActionForActionUID(action->GetActionUID()), action.get());
            EXPECT_EQ(HBaseAction::ActionUIDHolderCount(action->GetActionUID()), 1u);
        }
    for (const int64_t number : released)
        EXPECT_EQ(HBaseAction::ActionUIDHolderCount(number), 0u) << number;
    EXPECT_EQ(HBaseAction::HighestUsedActionUID(), (int64_t(1) << 40) + 4996 * 4096) << "4998 was released";
    actions.clear();
    EXPECT_EQ(HBaseAction::HighestUsedActionUID(), 0);
}

TEST_F(ActionUIDRegistryTest, APastedCopyGetsANewNumberAndTheSourceKeepsItsOwn)
{
    auto source = Load(GroupOf({Comment("inner")}));
    source->UpdateActionUID();
    source->DoForEverySubAction([](HBaseAction& nested) { nested.UpdateActionUID(); });
    const int64_t number = source->GetActionUID();
    int64_t innerNumber = 0;
    source->DoForEverySubAction([&](HBaseAction& nested) { innerNumber = nested.GetActionUID(); });

    auto copy = source->Clone();
    EXPECT_EQ(copy->GetActionUID(), number);
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(number), 2u);
    copy->UpdateForPasteOrAdd();
    EXPECT_EQ(source->GetActionUID(), number);
    EXPECT_NE(copy->GetActionUID(), number);
    EXPECT_NE(copy->GetActionUID(), 0);
    copy->DoForEverySubAction([&](HBaseAction& nested) { EXPECT_NE(nested.GetActionUID(), innerNumber); });
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(number), 1u);
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(innerNumber), 1u);
    // A unique number stays as it is.
    const int64_t copyNumber = copy->GetActionUID();
    copy->EnsureUniqueActionUID();
    EXPECT_EQ(copy->GetActionUID(), copyNumber);
}

TEST_F(ActionUIDRegistryTest, ASharedNumberIsLookedUpInTheMacros)
{
    const QVariantMap group{
        {"Name", "G"},
        {"UID", "G-1"},
        {"Macros", QVariantList{QVariantMap{{"Name", "M"}, {"UID", "M-1"}, {"Triggers", QVariantList{}}, {"Actions", QVariantList{Pause("1", 777)}}}}}};
    mDomain->LoadFromPropertyList(QVariantMap{{"MacroGroups", QVariantList{group}}}, std::nullopt);
    HBaseAction* inMacro = nullptr;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        std::as_const(*macro).GetActionList()->DoForEveryAction([&](HBaseAction& action) { inMacro = &action; });
    });
    ASSERT_TRUE(inMacro);
    ASSERT_EQ(inMacro->GetActionUID(), 777);
    // A copy made before the one in the macro would be the first the registry holds.
    auto copy = inMacro->Clone();
    auto another = inMacro->Clone();
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(777), 3u);
    EXPECT_EQ(HBaseAction::GetActionForActionUID(777), inMacro);
    another.reset();
    copy.reset();
    EXPECT_EQ(HBaseAction::GetActionForActionUID(777), inMacro);
}

TEST_F(ActionUIDRegistryTest, AppendedActionsComeInTogetherThroughOneInsertion)
{
    const QVariantMap executeOld{{"MacroActionType", "ExecuteMacro"}, {"MacroUID", "M-1"}};
    const QVariantMap group{
        {"Name", "G"},
        {"UID", "G-1"},
        {"Macros", QVariantList{QVariantMap{{"Name", "M"}, {"UID", "M-1"}, {"Triggers", QVariantList{}}, {"Actions", QVariantList{Pause("1", 777)}}}}}};
    mDomain->LoadFromPropertyList(QVariantMap{{"MacroGroups", QVariantList{group}}}, std::nullopt);
    MMacroDomain::NoteActionUIDsInUse();
    const HBaseAction* inMacro = HBaseAction::GetActionForActionUID(777);
    ASSERT_TRUE(inMacro);

    {
        SCOPED_TRACE("on its own");
        ScopedLogPreferences logging({{"Debug", "MacroInsertion"}});
        HActionList pasted;
        pasted.AppendActionsFromPList(QVariantList{Pause("1", 777), QString("junk"), Comment("saved without a UID"), executeOld});
        ASSERT_EQ(pasted.Count(), 3);
        EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
        EXPECT_EQ(inMacro->GetActionUID(), 777) << "the model's action keeps its UID";
        const std::set<int64_t> uids{pasted.GetAction(0)->GetActionUID(), pasted.GetAction(1)->GetActionUID(),
                                     pasted.GetAction(2)->GetActionUID()};
        EXPECT_EQ(uids.size(), 3u);
        EXPECT_FALSE(uids.count(0) || uids.count(777));
        const QStringList lines = ScopedLogPreferences::Lines();
        EXPECT_TRUE(lines.filter("Start insertion").size() == 1 && lines.filter("Finish insertion of set of 3 actions").size() == 1)
            << lines.join(u'\n').toStdString();
    }
    {
        SCOPED_TRACE("inside a running insertion, whose end fixes the actions");
        ScopedLogPreferences logging({});
        HActionList pasted;
        MMacroInsertion::Start();
        MMacroInsertion::AddMapping("M-1", "M-2");
        pasted.AppendActionsFromPList(QVariantList{executeOld});
        ASSERT_EQ(pasted.Count(), 1);
        EXPECT_TRUE(MMacroInsertion::CurrentlyInserting());
        EXPECT_EQ(static_cast<const AExecuteMacro*>(pasted.GetAction(0))->GetMacroUID(), "M-1");
        MMacroInsertion::Finish(pasted);
        EXPECT_EQ(static_cast<const AExecuteMacro*>(pasted.GetAction(0))->GetMacroUID(), "M-2");
        EXPECT_TRUE(ScopedLogPreferences::Lines().filter("Assertion Failed").isEmpty())
            << ScopedLogPreferences::Lines().join(u'\n').toStdString();
    }
}

TEST_F(ActionUIDRegistryTest, ProvisionalScriptingNumbers)
{
    auto action = Load(Pause("1", 42));
    EXPECT_EQ(HBaseAction::GetReuseActionUID(0), 0);
    EXPECT_EQ(HBaseAction::GetReuseActionUID(9001), 9001);
    action->ReuseAppleScriptActionUID(9001);
    EXPECT_EQ(HBaseAction::GetReuseActionUID(9001), 42);
    EXPECT_EQ(HBaseAction::GetActionForActionUID(9001), action.get());
    action->ReuseAppleScriptActionUID(0); // asserts, records nothing
    EXPECT_EQ(HBaseAction::GetReuseActionUID(0), 0);
    // Once an action holds the number itself (numbering starts again after a reload), the old
    // mapping no longer sends a script to the other action.
    auto holder = Load(Pause("2", 9001));
    EXPECT_EQ(HBaseAction::GetReuseActionUID(9001), 9001);
    EXPECT_EQ(HBaseAction::GetActionForActionUID(9001), holder.get());
}

TEST_F(ActionUIDRegistryTest, NamesAndNotesSetInTheEditorDropSurroundingBlanks)
{
    auto action = Load(Pause("1", 43));
    action->SetActionName(QStringLiteral("  Padded\t"));
    action->SetActionNotes(QStringLiteral("\n first\n  second  "));
    EXPECT_EQ(action->GetActionName(), QStringLiteral("Padded"));
    EXPECT_EQ(action->GetActionNotes(), QStringLiteral("first\n  second"));
}

TEST(ActionUIDsInTheEngine, AreAPlainStore)
{
    ASSERT_FALSE(Platform::IsEditorBuild());
    auto a = Load(Pause("1", 5));
    auto b = a->Clone();
    EXPECT_EQ(b->GetActionUID(), 5);
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(5), 0u);
    EXPECT_EQ(HBaseAction::GetActionForActionUID(5), nullptr);
}

QStringList TypesOf(const HActionList& list)
{
    QStringList types;
    list.DoForEveryAction([&](HBaseAction& action) { types << HActionTypeName(action.GetActionType()); });
    return types;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(ActionsFromDrops, EachKindOfDropMakesItsAction)
{
    const QString root = TestSupport::TestRoot() + "/drops";
    ASSERT_TRUE(QDir().mkpath(root + "/Folder"));
    ASSERT_TRUE(WriteFile(root + "/run.sh", "echo hi\n"));
    // Only a script the user may run becomes a shell-script action.
    ASSERT_TRUE(QFile::setPermissions(root + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(WriteFile(root + "/notes.txt", "plain"));
    ASSERT_TRUE(WriteFile(root + "/script.applescript", "beep"));
    ASSERT_TRUE(WriteFile(root + "/Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"));
    struct Case
    {
        QUrl url;
        const char* types;
        QString name;
    } cases[] = {
        {QUrl("https://example.com/a?b=1"), "OpenURL", QString::fromUtf8("Open URL \u201Chttps://example.com/a?b=1\u201D")},
        {QUrl::fromLocalFile(root + "/Folder"), "Open1File", QString::fromUtf8("Open \u201CFolder\u201D")},
        {QUrl::fromLocalFile(root + "/run.sh"), "ExecuteShellScript", QString::fromUtf8("Execute \u201Crun.sh\u201D")},
        {QUrl::fromLocalFile(root + "/script.applescript"), "ExecuteAppleScript",
         QString::fromUtf8("Execute \u201Cscript.applescript\u201D")},
        {QUrl::fromLocalFile(root + "/notes.txt"), "Open1File", QString::fromUtf8("Open \u201Cnotes.txt\u201D")},
        {QUrl::fromLocalFile(root + "/Editor.desktop"), "ActivateApplication", QString::fromUtf8("Activate \u201CEditor\u201D")},
        {QUrl::fromLocalFile(root + "/Gone.desktop"), "Open1File", QString::fromUtf8("Open \u201CGone.desktop\u201D")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url.toString().toStdString());
        QString name;
        const auto list = HBaseAction::CreateActionsForDraggedURL(c.url, &name);
        EXPECT_EQ(TypesOf(*list).join(","), QString::fromLatin1(c.types));
        EXPECT_EQ(name, c.name);
    }
    // A folder opens with the file manager, not with the default application.
    const auto folder = HBaseAction::CreateActionsForDraggedURL(QUrl::fromLocalFile(root + "/Folder"), nullptr);
    const auto* open = dynamic_cast<const AOpen1File*>(folder->GetAction(0));
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->IsDefaultApplication());
}

TEST(ActionsFromDrops, AnExchangeFileGivesItsActionsAndStopsEvaluatingConditions)
{
    const QString path = TestSupport::TestRoot() + "/Two Steps.qvactions";
    ASSERT_TRUE(WriteFile(path, PlistToData(QVariantList{Comment("one"), Pause(), QString("junk")}, PlistFormat::XML).value()));
    QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, true);
    QString name;
    const auto list = HBaseAction::CreateActionsForDraggedURL(QUrl::fromLocalFile(path), &name);
    EXPECT_EQ(TypesOf(*list).join(","), "Comment,Pause");
    EXPECT_EQ(name, "Two Steps");
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kEvaluateConditionResultsID, true));

    // A file that is no array of actions gives nothing and keeps the setting; the name stays.
    const QString broken = TestSupport::TestRoot() + "/Broken.qvactions";
    ASSERT_TRUE(WriteFile(broken, "not a property list"));
    QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, true);
    const auto none = HBaseAction::CreateActionsForDraggedURL(QUrl::fromLocalFile(broken), &name);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(name, "Broken");
    EXPECT_TRUE(QVPreferences::GetBoolean(QVPreferences::kEvaluateConditionResultsID, false));
}

TEST(ActionsFromDrops, WrappingASelection)
{
    using Selection = HBaseAction::EngroupSelection;
    const auto noMacro = std::function<std::shared_ptr<HActionList>()>();
    struct Case
    {
        int32_t value;
        const char* type; // "" for no action
    } cases[] = {
        {0, "For"},    {1, "Group"}, {2, "IfThenElse"}, {3, "IfThenElse"}, {4, "Repeat"}, {5, "Switch"},
        {6, "Until"},  {7, "While"}, {8, "TryCatch"},   {9, "TryCatch"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const HBaseAction::Engrouped made = HBaseAction::CreateActionForForEngroup(noMacro, static_cast<Selection>(c.value));
        ASSERT_TRUE(made.action);
        EXPECT_EQ(HActionTypeName(made.action->GetActionType()), QString::fromLatin1(c.type));
        ASSERT_TRUE(made.list);
        // The list is the new action's own: what goes into it is nested in the action.
        made.list->AppendAction(Load(Comment("moved")));
        EXPECT_TRUE(made.action->ContainsNestedAction(made.list->GetAction(0)));
    }
    const auto ifElse = HBaseAction::CreateActionForForEngroup(noMacro, Selection::IfElse);
    EXPECT_EQ(ifElse.list, dynamic_cast<AIfThenElse*>(ifElse.action.get())->GetElseActionList());
    const auto switched = HBaseAction::CreateActionForForEngroup(noMacro, Selection::Switch);
    EXPECT_EQ(switched.list, dynamic_cast<ASwitch*>(switched.action.get())->GetCaseEntries()->GetCaseEntry(0)->GetActionList());

    auto macroList = std::make_shared<HActionList>();
    const auto inMacro = HBaseAction::CreateActionForForEngroup([&] { return macroList; }, Selection::NewMacro);
    EXPECT_FALSE(inMacro.action);
    EXPECT_EQ(inMacro.list, macroList);
    const auto nothing = HBaseAction::CreateActionForForEngroup([&] { return macroList; }, static_cast<Selection>(11));
    EXPECT_FALSE(nothing.action);
    EXPECT_FALSE(nothing.list);
}
} // namespace

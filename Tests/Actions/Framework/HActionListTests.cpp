#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/ControlFlow/AGroup.h"
#include "Actions/ControlFlow/APause.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/StandIn/HStandInAction.h"
#include "Utility/Text/StringSearchee.h"
#include "LogTestSupport.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QStringList Types(const HActionList& list)
{
    QStringList types;
    list.DoForEveryActionAndSubAction([&](HBaseAction& action) { types << HActionTypeName(action.GetActionType()); });
    return types;
}

QVariantMap Group(const QVariant& actions)
{
    return QVariantMap{{"MacroActionType", "Group"}, {"Actions", actions}, {"TimeOutAbortsMacro", true}};
}
} // namespace

// What cannot be read is kept in its place, unread (its type reads as no type), so that saving
// the list writes it back; what is not even a dictionary is dropped.
TEST(HActionList, BadElementsAreKeptUnreadWithOneLogLineEach)
{
    ScopedLogPreferences logging({});
    HActionList list;
    list.LoadActionsFromPropertyList(QVariantList{Pause("1"), QVariantMap{{"MacroActionType", "Bogus"}}, Pause("2")});
    EXPECT_EQ(list.Count(), 3);
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Failed to understand action with error good at ")) << lines[0].toStdString();

    // A group whose nested list is not an array is kept unread in its enclosing list; a bad
    // element nested in a good group costs only that element.
    ScopedLogPreferences second({});
    HActionList nested;
    nested.LoadActionsFromPropertyList(
        QVariantList{Group(QString("not an array")), Group(QVariantList{QString("junk"), Pause("3")}), Comment()});
    EXPECT_EQ(Types(nested), (QStringList{"", "Group", "Pause", "Comment"}));
    EXPECT_EQ(ScopedLogPreferences::Lines().size(), 2);

    EXPECT_THROW(list.LoadActionsFromPropertyList(QVariantMap{}), XException);
    EXPECT_EQ(list.Count(), 3) << "appends only; a refused load leaves the list as it was";
    EXPECT_THROW(HActionList(QString("x")), XException);
}

TEST(HActionList, DisclosedKeyOnlyWhenCollapsed)
{
    HActionList list;
    list.AppendAction(Load(Pause()));
    QVariantMap dictionary;
    list.SaveToDictionary(dictionary, true, HActionListKeys::ThenActions());
    EXPECT_EQ(dictionary.keys(), QStringList{"ThenActions"});
    list.SaveToDictionary(dictionary, false, HActionListKeys::ThenActions());
    EXPECT_TRUE(PlistEqual(dictionary.value("ThenActionListDisclosed"), false));

    struct Case
    {
        QVariantMap dictionary;
        bool disclosed;
        qsizetype count;
    } cases[] = {
        {{}, true, 0},
        {{{"Actions", QVariantList{Pause()}}}, true, 1},
        {{{"Actions", QVariantList{}}, {"ActionListDisclosed", false}}, false, 0},
        {{{"ActionListDisclosed", qint64(0)}}, true, 0},
    };
    for (const Case& c : cases)
    {
        HActionList loaded;
        bool disclosed = !c.disclosed;
        loaded.LoadActionsFromDictionary(c.dictionary, disclosed, HActionListKeys::Actions());
        EXPECT_EQ(disclosed, c.disclosed);
        EXPECT_EQ(loaded.Count(), c.count);
    }
    HActionList loaded;
    bool disclosed;
    EXPECT_THROW(loaded.LoadActionsFromDictionary({{"Actions", QString("x")}}, disclosed, HActionListKeys::Actions()),
                 XException);
}

TEST(HActionList, IndexedEditing)
{
    HActionList list;
    list.AppendAction(Load(Pause("a")));
    list.InsertActionAt(1, Load(Pause("c"))); // count appends
    list.InsertActionAt(1, Load(Pause("b")));
    list.InsertActionAt(0, Load(Comment()));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetAction(4), nullptr);
    EXPECT_EQ(list.GetAction(0)->GetActionType(), HActionType::Comment);
    list.SetActionAtIndex(0, Load(Pause("z")));
    QStringList times;
    for (const auto& action : list)
        times << static_cast<APause&>(*action).GetPauseTime();
    EXPECT_EQ(times, (QStringList{"z", "a", "b", "c"}));

    HActionList other;
    other.AppendAction(Load(Comment()));
    other.ReplaceWithActionsTakenFrom(list);
    EXPECT_EQ(other.Count(), 4);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetAction(0), nullptr);
    EXPECT_EQ(Types(other), (QStringList{"Pause", "Pause", "Pause", "Pause"}));
}

TEST(HActionList, CloneIsDeepAndKeepsIdentities)
{
    HActionList list(QVariantList{Pause("1", 11), Group(QVariantList{Pause("2", 12)})});
    const auto clone = list.Clone();
    ASSERT_EQ(clone->Count(), 2);
    EXPECT_EQ(clone->GetAction(0)->GetActionUID(), 11);
    EXPECT_TRUE(PlistEqual(clone->CopyActionsToPropertyList(), list.CopyActionsToPropertyList()));

    // Changing the clone, nested list included, never changes the original.
    clone->GetAction(0)->SetActionName("changed");
    auto& group = static_cast<AGroup&>(*clone->GetAction(1));
    group.GetActionList()->GetAction(0)->SetActionName("changed too");
    group.GetActionList()->AppendAction(Load(Comment()));
    static_cast<APause&>(*clone->GetAction(0)).SetPauseTime("9");
    const QVariantList original = list.CopyActionsToPropertyList();
    EXPECT_FALSE(original[0].toMap().contains("ActionName"));
    EXPECT_EQ(original[0].toMap().value("Time").toString(), "1");
    const QVariantList nested = original[1].toMap().value("Actions").toList();
    ASSERT_EQ(nested.size(), 1);
    EXPECT_FALSE(nested[0].toMap().contains("ActionName"));
}

TEST(HActionList, Icons)
{
    HMacroSeenSet seen;
    struct Case
    {
        QVariantList actions;
        QVIconRegistry icon;
    } cases[] = {
        {{}, QVIconRegistry::kKeyCaps},
        {{Comment(), Pause()}, QVIconRegistry::kTimeTrigger},
        {{Pause(), Comment(), Pause()}, QVIconRegistry::kMultiAction},
        {{Comment(), Comment()}, QVIconRegistry::kAlertNote},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HActionList(c.actions).GetXIconSeenMacros(seen).GetRegistry(), c.icon);
}

TEST(HActionList, SearchWalkAndStatusMenu)
{
    HActionList list(QVariantList{Group(QVariantList{Pause("1", 31)}), Comment()});
    StringSearchee searchee;
    list.AddMatchStrings(searchee, false);
    const QStringList plain = searchee.PlainTexts();
    EXPECT_EQ(plain, (QStringList{"Group", "Group", "Group", "Pause", "Pause for 1 Second", "Pause for 1 Second",
                                 "Wait", "Delay", "1", "Wait", "Comment", "Comment: note", "Comment: note", "note",
                                 "text"}));
    EXPECT_EQ(searchee.Elements()[6].text, "31") << "nested identities are searchable";

    EXPECT_FALSE(list.DontRotateStatusMenu());
    HActionList dontRotate(QVariantList{QVariantMap{{"MacroActionType", "DontRotateStatusMenu"}}, Pause()});
    EXPECT_TRUE(dontRotate.DontRotateStatusMenu());
    EXPECT_FALSE(HActionList().DontRotateStatusMenu());
}

#include <gtest/gtest.h>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HUnreadableAction.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Triggers/THotKeyTrigger.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "LogTestSupport.h"

namespace
{

using MacroTests::RecordingTriggerManager;

class MacroTest : public MacroTests::ModelTest
{
protected:
    static QVariantMap Entry(const QVariantMap& extra = {})
    {
        QVariantMap entry{{QStringLiteral("Triggers"), QVariantList()}, {QStringLiteral("Actions"), QVariantList()}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        return entry;
    }
    static QVariantMap Action(const QString& type, const QVariantMap& extra = {})
    {
        QVariantMap action{{QStringLiteral("MacroActionType"), type}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            action.insert(it.key(), it.value());
        return action;
    }
    static QVariantMap HotKey(qint64 keyCode)
    {
        return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                {QStringLiteral("KeyCode"), keyCode},
                {QStringLiteral("Modifiers"), qint64(256)}};
    }
};

TEST_F(MacroTest, BrokenEntriesRaiseWithTheirMessages)
{
    QVariantMap noTriggers = Entry();
    noTriggers.remove(QStringLiteral("Triggers"));
    QVariantMap triggersNotArray = Entry({{QStringLiteral("Triggers"), QVariantMap()}});
    QVariantMap noActions = Entry({{QStringLiteral("Triggers"), QVariantList{HotKey(1)}}});
    noActions.remove(QStringLiteral("Actions"));
    const std::pair<QVariant, const char*> cases[] = {
        {QStringLiteral("text"), "dictionary && dictionary->IsCorrectTypeID()"},
        {noTriggers, "dictionary->Get( CFSTR(\"Triggers\"), triggers )"},
        {triggersNotArray, "dictionary->Get( CFSTR(\"Triggers\"), triggers )"},
        {noActions, "actions"},
    };
    QStringList log;
    TTriggerManagerDomain::SetTriggerManagerOfType(kTriggerTypeHotKey, std::make_unique<RecordingTriggerManager>(&log));
    for (const auto& [entry, message] : cases)
    {
        try
        {
            MMacro macro(entry);
            ADD_FAILURE() << "no exception for " << message;
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
    // The macro that failed after taking its trigger left the manager as it found it.
    EXPECT_EQ(log, (QStringList{"insert", "remove"}));
}

TEST_F(MacroTest, ActionsNestedBeyondTheLimitAreKeptUnreadAndWrittenBack)
{
    // `depth` actions, each inside the one before: groups, with a switch case every seventh level.
    const auto nested = [](int depth)
    {
        const QVariantMap comment{{QStringLiteral("Title"), QStringLiteral("Note")}, {QStringLiteral("Text"), QString()}};
        QVariantMap action = Action(QStringLiteral("Comment"), comment);
        for (int level = 1; level < depth; ++level)
            action = level % 7 == 0
                         ? Action(QStringLiteral("Switch"),
                                  {{QStringLiteral("Source"), QStringLiteral("Text")},
                                   {QStringLiteral("Text"), QStringLiteral("x")},
                                   {QStringLiteral("CaseEntries"),
                                    QVariantList{QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Otherwise")},
                                                             {QStringLiteral("TestValue"), QString()},
                                                             {QStringLiteral("Actions"), QVariantList{action}}}}}})
                         : Action(QStringLiteral("Group"), {{QStringLiteral("Actions"), QVariantList{action}}});
        return Entry({{QStringLiteral("Actions"), QVariantList{Action(QStringLiteral("Comment"), comment), action}}});
    };
    for (const int depth : {HBaseAction::kMaximumNesting + 1, 400, HBaseAction::kMaximumNesting})
    {
        SCOPED_TRACE(depth);
        const QVariantMap entry = nested(depth);
        MMacro macro(entry);
        int actions = 0;
        std::vector<const HUnreadableAction*> unknown;
        macro.GetActionList()->DoForEveryActionAndSubAction(
            [&](HBaseAction& action)
            {
                ++actions;
                if (auto* kept = dynamic_cast<const HUnreadableAction*>(&action))
                    unknown.push_back(kept);
            });
        // The levels within the limit load; the first one beyond it is kept whole, unread.
        EXPECT_EQ(actions, std::min(depth, HBaseAction::kMaximumNesting + 1) + 1);
        if (depth > HBaseAction::kMaximumNesting)
        {
            ASSERT_EQ(unknown.size(), 1u);
            EXPECT_EQ(unknown.front()->Reason(),
                      QStringLiteral("Actions are nested more than %1 deep").arg(HBaseAction::kMaximumNesting));
            EXPECT_TRUE(unknown.front()->GetActionTitle().startsWith(QStringLiteral("unknown action (")));
        }
        else
            EXPECT_TRUE(unknown.empty());
        // Saved, the part beyond the limit is the one read, as it was.
        const auto beyondLimit = [](const QVariantMap& macroEntry)
        {
            QVariantMap action = macroEntry.value(QStringLiteral("Actions")).toList().value(1).toMap();
            for (int level = 1; level <= HBaseAction::kMaximumNesting && !action.isEmpty(); ++level)
            {
                const QVariantList cases = action.value(QStringLiteral("CaseEntries")).toList();
                const QVariantList inner = cases.isEmpty() ? action.value(QStringLiteral("Actions")).toList()
                                                           : cases[0].toMap().value(QStringLiteral("Actions")).toList();
                action = inner.value(0).toMap();
            }
            return action;
        };
        const QVariantMap original = beyondLimit(entry);
        EXPECT_EQ(original.isEmpty(), depth <= HBaseAction::kMaximumNesting);
        EXPECT_TRUE(PlistEqual(beyondLimit(macro.CopyToPropertyList()), original));
        if (!unknown.empty())
        {
            EXPECT_TRUE(PlistEqual(unknown.front()->KeptDictionary(), original));
        }
    }
}

TEST_F(MacroTest, WhatCannotBeReadIsWrittenBackWhereItWas)
{
    // A type a newer version writes, in the list and nested in a group.
    const QVariantMap future{{QStringLiteral("MacroActionType"), QStringLiteral("FromTheFuture")},
                             {QStringLiteral("Wish"), QVariantList{QStringLiteral("a"), qint64(7)}},
                             {QStringLiteral("IsActive"), false}};
    const QVariantList actions{Action(QStringLiteral("Comment"), {{QStringLiteral("Title"), QStringLiteral("Before")},
                                                                  {QStringLiteral("Text"), QString()}}),
                               future,
                               Action(QStringLiteral("Group"), {{QStringLiteral("Actions"), QVariantList{future}}})};
    const QVariantList triggers{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("FromTheFuture")},
                                            {QStringLiteral("Data"), QByteArray("\x00\x01", 2)}},
                                HotKey(12)};
    MMacro macro(Entry({{QStringLiteral("Actions"), actions}, {QStringLiteral("Triggers"), triggers}}));
    const HBaseAction* kept = macro.GetActionList()->GetAction(1);
    ASSERT_NE(dynamic_cast<const HUnreadableAction*>(kept), nullptr);
    EXPECT_EQ(kept->GetActionDescriptionString(), QStringLiteral("unknown action (FromTheFuture)"));
    EXPECT_FALSE(kept->IsActive());
    EXPECT_TRUE(kept->ActionCanFail());
    EXPECT_EQ(macro.GetTriggerList().size(), 1u);

    const QVariantMap saved = macro.CopyToPropertyList();
    EXPECT_TRUE(PlistEqual(saved.value(QStringLiteral("Actions")).toList().value(1), future));
    EXPECT_TRUE(PlistEqual(saved.value(QStringLiteral("Actions")).toList().value(2).toMap().value(QStringLiteral("Actions")),
                           QVariantList{future}));
    EXPECT_TRUE(PlistEqual(saved.value(QStringLiteral("Triggers")).toList().value(0), triggers[0]));
    // A copy (the editor's undo and duplicate) keeps them too.
    EXPECT_TRUE(PlistEqual(macro.Clone(CloneFor::kInsertion)->CopyToPropertyList().value(QStringLiteral("Triggers")),
                           saved.value(QStringLiteral("Triggers"))));
}

TEST_F(MacroTest, TriggersLoadPerElementAndRegisterOnlyWhenEnabled)
{
    QStringList log;
    TTriggerManagerDomain::SetTriggerManagerOfType(kTriggerTypeHotKey, std::make_unique<RecordingTriggerManager>(&log));
    const QVariantList triggers{
        HotKey(12),
        QStringLiteral("not a dictionary"),
        QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("NoSuchTrigger")}},
        QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Time")}},
        HotKey(32767), // no key: useless, dropped
        QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("FloatingPalette")}},
    };
    {
        MMacro macro(Entry({{QStringLiteral("Triggers"), triggers}}));
        ASSERT_EQ(macro.GetTriggerList().size(), 2u);
        EXPECT_EQ(macro.GetTriggerList()[1]->GetTriggerType(), kTriggerTypeMacroPalette);
        // The legacy name is saved under its current one; what could not be built is saved back
        // where it was; the useless one is gone.
        const QVariantList saved = PlistArray(macro.CopyToPropertyList().value(QStringLiteral("Triggers"))).value();
        ASSERT_EQ(saved.size(), 5);
        for (int kept = 1; kept <= 3; ++kept)
            EXPECT_TRUE(PlistEqual(saved[kept], triggers[kept])) << kept;
        EXPECT_EQ(PlistDictionary(saved[4])->value(QStringLiteral("MacroTriggerType")),
                  QVariant(QStringLiteral("MacroPalette")));
        EXPECT_EQ(macro.GetDisplayTriggerFromMacro(false), macro.GetTriggerList()[0].get());

        macro.SetIsActive(false);
        macro.RegisterTriggers();
        EXPECT_FALSE(macro.TriggersRegistered());
        macro.SetIsActive(true);
        macro.RegisterTriggers();
        EXPECT_TRUE(macro.TriggersRegistered());
        macro.UnregisterTriggers();
        EXPECT_FALSE(macro.TriggersRegistered());
    }
    EXPECT_EQ(log, (QStringList{"insert", "register", "unregister", "remove"}));
}

TEST_F(MacroTest, NamesFollowTheFirstActionWhenUnnamed)
{
    MMacro empty(Entry());
    EXPECT_EQ(empty.GetName(), QStringLiteral("Untitled Macro"));
    EXPECT_TRUE(empty.UntitledMacro());
    EXPECT_FALSE(empty.CopyToPropertyList().contains(QStringLiteral("Name")));

    MMacro withAction(Entry({{QStringLiteral("Actions"), QVariantList{Action(QStringLiteral("Pause"))}}}));
    const QString shown = withAction.GetName();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QStringLiteral("Untitled Macro"));
    // Naming a macro after what it already shows, or after the untitled name, keeps it unnamed.
    withAction.SetName(shown);
    withAction.SetName(QStringLiteral("Untitled Macro"));
    EXPECT_FALSE(withAction.CopyToPropertyList().contains(QStringLiteral("Name")));
    withAction.SetName(QStringLiteral("Line\r\nBreaks"));
    EXPECT_EQ(withAction.GetName(), QStringLiteral("LineBreaks"));
    EXPECT_FALSE(withAction.UntitledMacro());

    MMacro numbered(Entry({{QStringLiteral("Name"), QStringLiteral("Untitled Macro 3")}}));
    EXPECT_TRUE(numbered.UntitledMacro());
    MMacro notAString(Entry({{QStringLiteral("Name"), qint64(5)}}));
    EXPECT_EQ(notAString.GetName(), QStringLiteral("Untitled Macro"));
}

TEST_F(MacroTest, ModificationDateAndTimes)
{
    MMacro stringDate(Entry({{QStringLiteral("ModificationDate"), QStringLiteral("700000000")}}));
    EXPECT_EQ(stringDate.GetModificationTime(), 0);
    MMacro integerDate(Entry({{QStringLiteral("ModificationDate"), qint64(700000000)}}));
    EXPECT_EQ(integerDate.GetModificationTime(), 700000000);
    EXPECT_TRUE(PlistIsReal(integerDate.CopyToPropertyList().value(QStringLiteral("ModificationDate"))));

    EXPECT_TRUE(stringDate.SetTimesIfNotSet(5000));
    EXPECT_EQ(stringDate.GetModificationTime(), 5000);
    EXPECT_EQ(stringDate.CreationTime(), 5000);
    EXPECT_FALSE(stringDate.SetTimesIfNotSet(6000));
}

TEST_F(MacroTest, CompareAlphabeticallyFallsBackToTriggersThenSerialNumbers)
{
    MMacro first(Entry({{QStringLiteral("Name"), QStringLiteral("Same")}}));
    MMacro second(Entry({{QStringLiteral("Name"), QStringLiteral("Same")}}));
    MMacro withTrigger(Entry({{QStringLiteral("Name"), QStringLiteral("Same")},
                              {QStringLiteral("Triggers"), QVariantList{HotKey(1)}}}));
    MMacro later(Entry({{QStringLiteral("Name"), QStringLiteral("Same 10")}}));
    MMacro earlier(Entry({{QStringLiteral("Name"), QStringLiteral("Same 9")}}));
    EXPECT_EQ(MMacro::CompareAlphabetically(&first, &second), -1);
    EXPECT_EQ(MMacro::CompareAlphabetically(&second, &first), 1);
    EXPECT_EQ(MMacro::CompareAlphabetically(&first, &first), 0);
    EXPECT_EQ(MMacro::CompareAlphabetically(&withTrigger, &first), 1);
    EXPECT_EQ(MMacro::CompareAlphabetically(&earlier, &later), -1);

    first.SetModificationTime(10);
    second.SetModificationTime(20);
    EXPECT_EQ(MMacro::CompareByModification(&first, &second), 1);
}

TEST_F(MacroTest, OwnershipFollowsTheGroup)
{
    MMacroGroup a(QVariantMap{{QStringLiteral("Name"), QStringLiteral("A")}, {QStringLiteral("Macros"), QVariantList()}});
    MMacroGroup b(QVariantMap{{QStringLiteral("Name"), QStringLiteral("B")}, {QStringLiteral("Macros"), QVariantList()}});
    auto* macro = new MMacro(Entry());
    a.InsertMacro(macro);
    b.InsertMacro(macro);
    EXPECT_EQ(macro->GetOwningGroup(), &b);
    EXPECT_EQ(a.MacroCount(), 0u);
    EXPECT_EQ(b.MacroCount(), 1u);
    delete macro; // leaves its group
    EXPECT_EQ(b.MacroCount(), 0u);
}

class MacroExecutionTest : public MacroTest
{
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        ASSERT_TRUE(TestSupport::PrivateBus());
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { mPosted.push_back(n.userInfo.value_or(QVariantMap())); },
            QStringLiteral("QV_MacroWillExecute"));
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        MacroTest::TearDown();
    }
    std::vector<QVariantMap> mPosted;
};

TEST_F(MacroExecutionTest, AnnouncesListedExecutionsOnlyAndNeverHiddenMacros)
{
    MMacroGroup group(QVariantMap{{QStringLiteral("Name"), QStringLiteral("G")}, {QStringLiteral("Macros"), QVariantList()}});
    auto* macro = new MMacro(Entry({{QStringLiteral("Name"), QStringLiteral("Announce")}}));
    group.InsertMacro(macro);
    macro->SetEditUID(QStringLiteral("EDIT-UID"));

    macro->DoActionList(kDisplayInList, QStringLiteral("Test"), QStringLiteral("Listed"), QStringLiteral("v"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        return std::any_of(mPosted.begin(), mPosted.end(), [&](const QVariantMap& info) {
            return PlistEqual(info.value(QStringLiteral("UID")), macro->GetUID());
        });
    }));
    macro->DoActionList(kDisplayUnlisted, QStringLiteral("Hide"), QStringLiteral("Hide"), QStringLiteral(""));
    macro->SetHideExecution(true);
    macro->DoActionList(kDisplayInList, QStringLiteral("Test"), QStringLiteral("Listed"), QStringLiteral("v"));
    ASSERT_TRUE(TestSupport::DrainBus());

    // Other tests' macros may still be announced; only this macro's posts count.
    std::erase_if(mPosted, [&](const QVariantMap& info) {
        return !PlistEqual(info.value(QStringLiteral("UID")), macro->GetUID());
    });
    ASSERT_EQ(mPosted.size(), 1u);
    const QVariantMap expected{{QStringLiteral("UID"), macro->GetUID()},
                               {QStringLiteral("GroupUID"), group.GetUID()},
                               {QStringLiteral("EditUID"), QStringLiteral("EDIT-UID")},
                               {QStringLiteral("Name"), QStringLiteral("Announce")}};
    EXPECT_TRUE(PlistEqual(mPosted[0], expected)) << QVFormat("%@", mPosted[0]).toStdString();
}

TEST_F(MacroExecutionTest, EachRunOfOneMacroLeavesItsOwnLogLine)
{
    ScopedLogPreferences logs({});
    MMacroGroup group(QVariantMap{{QStringLiteral("Name"), QStringLiteral("G")}, {QStringLiteral("Macros"), QVariantList()}});
    auto* macro = new MMacro(Entry({{QStringLiteral("Name"), QStringLiteral("Thrice")}}));
    group.InsertMacro(macro);
    for (int i = 0; i < 3; ++i)
        macro->DoActionList(kDisplayInList, QStringLiteral("Test"), QStringLiteral("Listed"), QStringLiteral("v"));

    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_EQ(lines.count(QStringLiteral("Executing macro “Thrice” triggered by Listed")), 3) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Last message repeated")));
}

} // namespace

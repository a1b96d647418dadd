// Importing a large file's own groups into the model loaded from it: every object clashes, so
// every macro and action is renumbered, and references among the imported macros must follow.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <unordered_set>

#include <QSet>
#include <QUuid>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Platform.h"

namespace
{
// A large file as users' files are: 100 groups of 100 macros, each with a hot key and ten actions,
// about one in eight of them a group or an if holding one to three more. Made here, seeded, so
// that the test needs nothing beside the source tree.
QVariantMap LargeMacroFile()
{
    std::mt19937_64 random(1);
    const auto uid = [&]
    {
        QByteArray bytes(16, Qt::Uninitialized);
        for (int half = 0; half < 2; ++half)
        {
            const uint64_t bits = random();
            std::memcpy(bytes.data() + 8 * half, &bits, 8);
        }
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
    };
    const auto actionUID = [&] { return qint64(random() % ((qint64(1) << 40) - 1)) + 1; };
    const auto leaf = [&]() -> QVariant
    {
        switch (random() % 4)
        {
        case 0:
            return QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                               {QStringLiteral("ActionUID"), actionUID()},
                               {QStringLiteral("Title"), QStringLiteral("alpha bravo")},
                               {QStringLiteral("Text"), QStringLiteral("charlie delta echo")}};
        case 1:
            return QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("SetVariableToText")},
                               {QStringLiteral("ActionUID"), actionUID()},
                               {QStringLiteral("Variable"), QStringLiteral("VarGolf")},
                               {QStringLiteral("Text"), QStringLiteral("hotel india")}};
        case 2:
            return QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Pause")},
                               {QStringLiteral("ActionUID"), actionUID()},
                               {QStringLiteral("Time"), QStringLiteral("0.1")},
                               {QStringLiteral("TimeOutAbortsMacro"), true}};
        default:
            return QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                               {QStringLiteral("ActionUID"), actionUID()},
                               {QStringLiteral("Text"), QStringLiteral("juliet kilo")}};
        }
    };
    const auto action = [&]() -> QVariant
    {
        if (random() % 8 != 0)
            return leaf();
        QVariantList inner;
        for (int count = int(random() % 3) + 1; count > 0; --count)
            inner << leaf();
        if (random() % 2)
            return QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Group")},
                               {QStringLiteral("ActionUID"), actionUID()},
                               {QStringLiteral("Actions"), inner}};
        const QVariantMap condition{{QStringLiteral("ConditionType"), QStringLiteral("Variable")},
                                    {QStringLiteral("Variable"), QStringLiteral("Input")},
                                    {QStringLiteral("VariableConditionType"), QStringLiteral("Contains")},
                                    {QStringLiteral("VariableValue"), QStringLiteral("lima")}};
        return QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
                           {QStringLiteral("ActionUID"), actionUID()},
                           {QStringLiteral("Conditions"),
                            QVariantMap{{QStringLiteral("ConditionList"), QVariantList{condition}},
                                        {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}}},
                           {QStringLiteral("ThenActions"), inner},
                           {QStringLiteral("ElseActions"), QVariantList{leaf()}}};
    };
    QVariantList groups;
    int made = 0;
    for (int g = 0; g < 100; ++g)
    {
        QVariantList macros;
        for (int m = 0; m < 100; ++m, ++made)
        {
            QVariantList actions;
            for (int a = 0; a < 10; ++a)
                actions << action();
            const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                     {QStringLiteral("KeyCode"), qint64(random() % 120)},
                                     {QStringLiteral("Modifiers"), qint64(768)},
                                     {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
            macros << QVariantMap{{QStringLiteral("UID"), uid()},
                                  {QStringLiteral("Name"), QStringLiteral("Mike Oscar %1").arg(made)},
                                  {QStringLiteral("CreationDate"), 7e8 + made},
                                  {QStringLiteral("ModificationDate"), 7.2e8 + made},
                                  {QStringLiteral("Triggers"), QVariantList{hotKey}},
                                  {QStringLiteral("Actions"), actions}};
        }
        groups << QVariantMap{{QStringLiteral("UID"), uid()},
                              {QStringLiteral("Name"), QStringLiteral("Group %1").arg(g)},
                              {QStringLiteral("Activate"), QStringLiteral("Normal")},
                              {QStringLiteral("Macros"), macros}};
    }
    return QVariantMap{{QStringLiteral("MacroGroups"), groups},
                       {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
                       {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
                       {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_16")},
                       {QStringLiteral("PreferenceSaveUUID"), uid()}};
}

// Every tenth macro of each group gains actions that name the next macro of its group and the
// group itself, as a user's macros that call and switch each other do.
QVariantList WithReferences(const QVariantList& groups)
{
    QVariantList result;
    qint64 actionUID = qint64(1) << 41;
    for (const QVariant& groupValue : groups)
    {
        QVariantMap group = *PlistDictionary(groupValue);
        QVariantList macros = *PlistArray(group.value(QStringLiteral("Macros")));
        for (qsizetype i = 0; i + 1 < macros.size(); i += 10)
        {
            QVariantMap macro = *PlistDictionary(macros[i]);
            const QString next = *PlistString(PlistDictionary(macros[i + 1])->value(QStringLiteral("UID")));
            QVariantList actions = *PlistArray(macro.value(QStringLiteral("Actions")));
            actions << QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("ExecuteMacro")},
                                   {QStringLiteral("MacroUID"), next},
                                   {QStringLiteral("ActionUID"), ++actionUID}}
                    << QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("SetMacroEnable")},
                                   {QStringLiteral("MacroUID"), next},
                                   {QStringLiteral("Action"), QStringLiteral("Toggle")},
                                   {QStringLiteral("ActionUID"), ++actionUID}}
                    << QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("MarkMacro")},
                                   {QStringLiteral("MacroUID"), next},
                                   {QStringLiteral("MacroAction"), QStringLiteral("Mark")},
                                   {QStringLiteral("ActionUID"), ++actionUID}}
                    << QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("MacroGroupToggle")},
                                   {QStringLiteral("MacroGroupUID"), group.value(QStringLiteral("UID"))},
                                   {QStringLiteral("ToggleMode"), QStringLiteral("Toggle")},
                                   {QStringLiteral("ActionUID"), ++actionUID}};
            macro.insert(QStringLiteral("Actions"), actions);
            macros[i] = macro;
        }
        group.insert(QStringLiteral("Macros"), macros);
        result << group;
    }
    return result;
}

// Merging is the editor's: its registry of action UIDs decides which copies renumber.
class GeneratedFileMergeTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MacroTests::ModelTest::SetUp();
    }
    void TearDown() override
    {
        MacroTests::ModelTest::TearDown();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
        MMacroDomain::ResetEditorStateForTesting();
    }
};

TEST_F(GeneratedFileMergeTest, MergingTheFilesOwnGroupsKeepsUIDsUniqueAndReferencesInside)
{
    const QVariantMap root = LargeMacroFile();
    const QVariantList groups = WithReferences(*PlistArray(root.value(QStringLiteral("MacroGroups"))));
    QVariantMap withReferences = root;
    withReferences.insert(QStringLiteral("MacroGroups"), groups);

    MMacroDomain::ResetEditorStateForTesting();
    mDomain->LoadFromPropertyList(withReferences, std::nullopt);
    MMacroDomain::NoteActionUIDsInUse();
    size_t loadedGroups = 0;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup*) { ++loadedGroups; });

    std::vector<MMacro*> macros;
    std::vector<MMacroSmartGroup*> smartGroups;
    EXPECT_EQ(mDomain->MergePropertyListFromArray(groups, false, macros, smartGroups), 10000u);
    size_t groupsAfter = 0;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup*) { ++groupsAfter; });
    EXPECT_EQ(groupsAfter, loadedGroups) << "each group joined its namesake";

    // Every action UID once, none 0.
    std::unordered_set<int64_t> uids;
    size_t actions = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        std::as_const(*macro).GetActionList()->DoForEveryActionAndSubAction([&](HBaseAction& action) {
            ++actions;
            EXPECT_NE(action.GetActionUID(), 0);
            uids.insert(action.GetActionUID());
        });
    });
    EXPECT_EQ(uids.size(), actions);

    QSet<QString> inserted;
    for (MMacro* macro : macros)
        inserted.insert(macro->GetUID());
    ASSERT_EQ(inserted.size(), 10000);
    size_t references = 0;
    for (MMacro* macro : macros)
    {
        for (const auto& action : *std::as_const(*macro).GetActionList())
        {
            QString named;
            if (const auto* execute = dynamic_cast<const AExecuteMacro*>(action.get()))
                named = execute->GetMacroUID();
            else if (const auto* enable = dynamic_cast<const ASetMacroEnable*>(action.get()))
                named = enable->GetMacroUID();
            else if (const auto* mark = dynamic_cast<const AMarkMacro*>(action.get()))
                named = mark->GetMacroUID();
            else if (const auto* toggle = dynamic_cast<const AMacroGroupToggle*>(action.get()))
            {
                ++references;
                EXPECT_EQ(toggle->GetMacroGroupUID(), macro->GetOwningGroup()->GetUID());
                continue;
            }
            else
                continue;
            ++references;
            ASSERT_TRUE(inserted.contains(named)) << macro->GetName().toStdString();
        }
    }
    EXPECT_EQ(references, 4u * 1000u);
    EXPECT_FALSE(MMacroInsertion::CurrentlyInserting());
}
} // namespace

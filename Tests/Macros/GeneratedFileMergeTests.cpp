// Importing a large file's own groups into the model loaded from it: every object clashes, so
// every macro and action is renumbered, and references among the imported macros must follow.
#include <gtest/gtest.h>

#include <unordered_set>

#include <QProcess>
#include <QSet>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"

namespace
{
// The shared generator beside the source tree.
QString GeneratorPath()
{
    return TestSupport::Fixture(QStringLiteral("../../../shared/tools/make-macro-file.py"));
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

using GeneratedFileMergeTest = MacroTests::ModelTest;

TEST_F(GeneratedFileMergeTest, MergingTheFilesOwnGroupsKeepsUIDsUniqueAndReferencesInside)
{
    const QString path = TestSupport::TestRoot() + QStringLiteral("/generated.plist");
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"), {GeneratorPath(), path}), 0) << GeneratorPath().toStdString();
    const QVResult<QVariant> root = PlistReadFile(path);
    ASSERT_TRUE(root.ok());
    const QVariantList groups = WithReferences(*PlistArray(PlistDictionary(*root)->value(QStringLiteral("MacroGroups"))));
    QVariantMap withReferences = *PlistDictionary(*root);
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

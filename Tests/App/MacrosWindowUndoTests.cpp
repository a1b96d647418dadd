// The editor's whole-file undo: the change record, the commit's undo step and deferred save on
// the test clock, undo and redo through the macro file, the byte bound and reverts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../Macros/MacroTestSupport.h"
#include "Defines/QVPreferences.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "Utility/Scheduling/PerformCoalesced.h"

namespace
{
const QVPreferences::PreferenceID kMaximumUndoSize{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                   QStringLiteral("MaximumUndoSize")};

class MacrosWindowUndoTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        PerformCoalesced::ResetForTesting();
        MacrosWindowUndo::ResetForTesting();
        MacroTests::ModelTest::SetUp();
        RemoveFiles();
        MMacroPreferenceFile::EditorHooks hooks;
        hooks.macrosSaved = [this] { ++saves; };
        hooks.reloadWindows = &MacrosWindowUndo::HandleReloadMacros;
        MMacroPreferenceFile::SetEditorHooks(hooks);
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), File("At start")));
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();
        saves = 0;
    }
    void TearDown() override
    {
        Settle();
        MacrosWindowUndo::ResetForTesting();
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::TearDown();
        RemoveFiles();
        QVPreferences::Remove(kMaximumUndoSize);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static void RemoveFiles()
    {
        QDir(MMacroPreferenceFile::RevisionsFolder()).removeRecursively();
        for (const QString& name : QDir(QVPreferences::FolderPath()).entryList({QStringLiteral("Quavrel Macros*")}))
            QFile::remove(QVPreferences::FolderPath() + u'/' + name);
    }
    // The coalesced save is scheduled on its own queue, runs on the main thread and then writes
    // on the save queue.
    static void Settle()
    {
        PerformCoalesced::WaitForQueue();
        TestSupport::RunPendingEvents();
        MMacroPreferenceFile::WaitForSavesToFinish();
        TestSupport::RunPendingEvents();
    }
    static QByteArray File(const QString& name)
    {
        const QVariantMap group{{QStringLiteral("Name"), name},
                                {QStringLiteral("UID"), QStringLiteral("G1")},
                                {QStringLiteral("CreationDate"), 10.0},
                                {QStringLiteral("ModificationDate"), 10.0},
                                {QStringLiteral("Macros"), QVariantList()}};
        return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}},
                                        {QStringLiteral("MacroPreferencesVersion"), 102},
                                        {QStringLiteral("MacroDefaultsVersion"), 102},
                                        {QStringLiteral("Version"), MMacroDomain::GetOurVersion()}});
    }
    static QString NameIn(const QByteArray& data)
    {
        const auto root = PlistDictionary(*PlistFromData(data));
        for (const QVariant& group : PlistArray(root->value(QStringLiteral("MacroGroups"))).value_or(QVariantList()))
            if (PlistString(PlistDictionary(group)->value(QStringLiteral("UID"))) == QStringLiteral("G1"))
                return PlistString(PlistDictionary(group)->value(QStringLiteral("Name"))).value_or(QString());
        return QString();
    }
    static QString FileName() { return NameIn(TestSupport::ReadFile(MMacroPreferenceFile::MacroFilePath())); }
    static QString ModelName()
    {
        const MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(QStringLiteral("G1"));
        return group ? group->GetName() : QString();
    }
    // An edit as a detail editor commits it.
    void Commit(const QString& name, const QString& title)
    {
        MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(QStringLiteral("G1"));
        ASSERT_NE(group, nullptr);
        group->SetName(name);
        MacrosWindowInterface::NoteChange(title, MacrosWindowChange(kMacrosWindowChangeGroupsChanged, this, group));
    }
    void Advance(double seconds)
    {
        mClock->Advance(seconds);
        Settle();
    }

    TestSupport::ScopedTestClock mClock;
    int saves = 0;
};

TEST_F(MacrosWindowUndoTest, TheRecordsFormsFillOnlyTheirFields)
{
    const MMacroSerializedObject* a = reinterpret_cast<const MMacroSerializedObject*>(0x10);
    const MMacroSerializedObject* b = reinterpret_cast<const MMacroSerializedObject*>(0x20);
    const int committer = 0;
    const MacrosWindowChange::ObjectSet both{a, b};
    struct Case
    {
        const char* name;
        MacrosWindowChange change;
        const void* source;
        MacrosWindowChange::ObjectSet objects;
        MacrosWindowChangeSelect select;
        MacrosWindowChange::ObjectSet selectObjects;
    };
    const Case cases[] = {
        {"type", MacrosWindowChange(kMacrosWindowChangeMacrosMoved), nullptr, {}, kMacrosWindowChangeSelectNone, {}},
        {"object", MacrosWindowChange(kMacrosWindowChangeMacrosChanged, a), nullptr, {a}, kMacrosWindowChangeSelectNone, {}},
        {"set", MacrosWindowChange(kMacrosWindowChangeGroupsChanged, both), nullptr, both, kMacrosWindowChangeSelectNone, {}},
        {"source", MacrosWindowChange(kMacrosWindowChangeSmartGroupsDeleted, &committer), &committer, {},
         kMacrosWindowChangeSelectNone, {}},
        {"source and object", MacrosWindowChange(kMacrosWindowChangeThemeChanged, &committer, b), &committer, {b},
         kMacrosWindowChangeSelectNone, {}},
        {"source and set", MacrosWindowChange(kMacrosWindowChangeMacrosChanged, &committer, both), &committer, both,
         kMacrosWindowChangeSelectNone, {}},
        // Additions and deletions name what to select; a content receiver finds nothing in them.
        {"select form", MacrosWindowChange(kMacrosWindowChangeMacrosAdded, &committer, kMacrosWindowChangeSelectAndEdit, both),
         &committer, {}, kMacrosWindowChangeSelectAndEdit, both},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change.GetSource(), c.source);
        EXPECT_EQ(c.change.Objects(), c.objects);
        EXPECT_EQ(c.change.Select(), c.select);
        EXPECT_EQ(c.change.SelectObjects(), c.selectObjects);
    }
}

TEST_F(MacrosWindowUndoTest, ATitledCommitWithoutAWindowSnapshotsAndSavesASecondLater)
{
    Commit(QStringLiteral("Edited"), QStringLiteral("Theme Change"));
    ASSERT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);
    EXPECT_EQ(NameIn(MacrosWindowUndo::UndoStackForTesting()[0].MacroData()), QStringLiteral("At start"));
    EXPECT_TRUE(MacrosWindowUndo::NeedSaveAllMacros());
    EXPECT_TRUE(MacrosWindowInterface::NeedSaveViewShown());
    Advance(0.9);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(FileName(), QStringLiteral("At start"));
    Advance(0.1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(FileName(), QStringLiteral("Edited"));
    EXPECT_FALSE(MacrosWindowUndo::NeedSaveAllMacros());
    EXPECT_FALSE(MacrosWindowInterface::NeedSaveViewShown());
}

TEST_F(MacrosWindowUndoTest, AnUntitledRecordOnlyRefreshes)
{
    Commit(QStringLiteral("Edited"), QString());
    Advance(2.0);
    EXPECT_TRUE(MacrosWindowUndo::UndoStackForTesting().empty());
    EXPECT_FALSE(MacrosWindowUndo::NeedSaveAllMacros());
    EXPECT_EQ(saves, 0);
}

TEST_F(MacrosWindowUndoTest, ABurstIsOneStepAndOneSaveTitledByWhatItShares)
{
    struct Case
    {
        const char* name;
        QStringList titles;
        QString menu;
    };
    const Case cases[] = {
        {"same titles", {"Enable Macro", "Enable Macro", "Enable Macro"}, "Undo Enable Macro"},
        {"mixed titles", {"Enable Macro", "Paste", "Enable Macro"}, "Undo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MacrosWindowUndo::DebugClearUnnecessaryState();
        saves = 0;
        int n = 0;
        for (const QString& title : c.titles)
        {
            Commit(QStringLiteral("Edit %1").arg(++n), title);
            Advance(0.6);
        }
        // The save follows the last commit, not the first.
        EXPECT_EQ(saves, 0);
        Advance(0.4);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(FileName(), QStringLiteral("Edit 3"));
        EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);
        EXPECT_EQ(MacrosWindowUndo::UndoMenuTitle(), c.menu);

        EXPECT_EQ(MacrosWindowUndo::RedoMenuTitle(), QStringLiteral("Redo"));
        EXPECT_FALSE(MacrosWindowUndo::CanRedo());
    }
}

TEST_F(MacrosWindowUndoTest, UndoWithinTheSecondSavesFirstAndRedoBringsTheEditBack)
{
    Commit(QStringLiteral("Edited"), QStringLiteral("Theme Change"));
    Advance(0.5);
    MacrosWindowUndo::Undo();
    Settle();
    // The edit was saved before the file went back, so redo has it to bring back.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(MacrosWindowUndo::NeedSaveAllMacros());
    EXPECT_EQ(ModelName(), QStringLiteral("At start"));
    EXPECT_EQ(FileName(), QStringLiteral("At start"));
    EXPECT_TRUE(MacrosWindowUndo::UndoStackForTesting().empty());
    EXPECT_EQ(MacrosWindowUndo::RedoMenuTitle(), QStringLiteral("Redo Theme Change"));
    // No firing is left behind by the early save.
    Advance(1.0);
    EXPECT_EQ(saves, 1);

    MacrosWindowUndo::Redo();
    Settle();
    EXPECT_EQ(ModelName(), QStringLiteral("Edited"));
    EXPECT_EQ(FileName(), QStringLiteral("Edited"));
    EXPECT_EQ(MacrosWindowUndo::UndoMenuTitle(), QStringLiteral("Undo Theme Change"));
    EXPECT_TRUE(MacrosWindowUndo::RedoStackForTesting().empty());
    EXPECT_FALSE(MacrosWindowUndo::ReloadInProgress());
}

TEST_F(MacrosWindowUndoTest, ANewEditAfterAnUndoEmptiesTheRedoStack)
{
    Commit(QStringLiteral("First"), QStringLiteral("Paste"));
    Advance(1.0);
    MacrosWindowUndo::Undo();
    Settle();
    ASSERT_EQ(MacrosWindowUndo::RedoStackForTesting().size(), 1u);
    Commit(QStringLiteral("Second"), QStringLiteral("Paste"));
    EXPECT_TRUE(MacrosWindowUndo::RedoStackForTesting().empty());
    EXPECT_FALSE(MacrosWindowUndo::CanRedo());
    Advance(1.0);
    EXPECT_EQ(FileName(), QStringLiteral("Second"));
}

TEST_F(MacrosWindowUndoTest, ABoundBelowOneFileLeavesNoStep)
{
    QVPreferences::Set(kMaximumUndoSize, qint64(10));
    MacrosWindowUndo::ResetForTesting();
    for (const char* name : {"One", "Two"})
    {
        Commit(QString::fromLatin1(name), QStringLiteral("Paste"));
        Advance(1.0);
        EXPECT_TRUE(MacrosWindowUndo::UndoStackForTesting().empty()) << name;
        EXPECT_FALSE(MacrosWindowUndo::CanUndo());
    }
    // The edits themselves are saved all the same.
    EXPECT_EQ(FileName(), QStringLiteral("Two"));
}

TEST_F(MacrosWindowUndoTest, ABoundOfTwoFilesKeepsTheNewestSteps)
{
    // Saved once in this program's own format, so that every snapshot has the same size.
    Commit(QStringLiteral("Zzzz"), QStringLiteral("Paste"));
    Advance(1.0);
    const double size = double(MMacroPreferenceFile::SavedData().size());
    ASSERT_GT(size, 0);
    QVPreferences::Set(kMaximumUndoSize, qint64(size * 2.5));
    MacrosWindowUndo::ResetForTesting();
    for (const char* name : {"Aaaa", "Bbbb", "Cccc", "Dddd"})
    {
        Commit(QString::fromLatin1(name), QStringLiteral("Paste"));
        Advance(1.0);
    }
    const auto& stack = MacrosWindowUndo::UndoStackForTesting();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(NameIn(stack[0].MacroData()), QStringLiteral("Bbbb"));
    EXPECT_EQ(NameIn(stack[1].MacroData()), QStringLiteral("Cccc"));
}

TEST_F(MacrosWindowUndoTest, AFlushSavesAPendingChangeAtOnce)
{
    // What the window does when it stops being key, and the editor at quit.
    MacrosWindowUndo::SaveAllMacrosIfNecessary();
    Settle();
    EXPECT_EQ(saves, 0);
    Commit(QStringLiteral("Edited"), QStringLiteral("Paste"));
    MacrosWindowUndo::SaveAllMacrosIfNecessary();
    Settle();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(FileName(), QStringLiteral("Edited"));
    Advance(1.0);
    EXPECT_EQ(saves, 1);
    MacrosWindowInterface::ApplicationWillTerminate();
    Settle();
    EXPECT_EQ(saves, 1);
}

TEST_F(MacrosWindowUndoTest, ARevertSavesPendingEditsAndIsOneUndoableStep)
{
    Commit(QStringLiteral("Unsaved"), QStringLiteral("Paste"));
    MacrosWindowUndo::RevertToRevision(QStringLiteral("9999_01_01"));
    Settle();
    EXPECT_EQ(FileName(), QStringLiteral("At start"));
    EXPECT_EQ(ModelName(), QStringLiteral("At start"));
    const auto& stack = MacrosWindowUndo::UndoStackForTesting();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(NameIn(stack.back().MacroData()), QStringLiteral("Unsaved"));
    EXPECT_EQ(stack.back().UndoTitle(),
              QStringLiteral("Revert to ") + MMacroDomain::DisplayNameForRevision(QStringLiteral("9999_01_01")));

    MacrosWindowUndo::Undo();
    Settle();
    EXPECT_EQ(FileName(), QStringLiteral("Unsaved"));
    EXPECT_EQ(ModelName(), QStringLiteral("Unsaved"));
    MacrosWindowUndo::Undo();
    Settle();
    EXPECT_EQ(FileName(), QStringLiteral("At start"));
}

TEST_F(MacrosWindowUndoTest, ASnapshotThatCannotBeReadShowsTheAlertAndLeavesTheStacksInStep)
{
    QStringList alerts;
    XErrorHandler::SetEditorAlertHook([&](const QString&, const QString& text) { alerts << text; });
    // The bytes last saved are damaged: the next commit's snapshot holds them.
    MMacroPreferenceFile::UndoRedoMacroData(QByteArrayLiteral("bplist00 damaged beyond reading"));
    Settle();
    Commit(QStringLiteral("Edited"), QStringLiteral("Paste"));
    ASSERT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);

    MacrosWindowUndo::Undo();
    Settle();
    XErrorHandler::SetEditorAlertHook({});
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Failed to reload macros")});
    EXPECT_FALSE(MacrosWindowUndo::ReloadInProgress());
    EXPECT_TRUE(MacrosWindowUndo::UndoStackForTesting().empty()) << "the entry left its stack before the reload";
    ASSERT_EQ(MacrosWindowUndo::RedoStackForTesting().size(), 1u);
    EXPECT_EQ(ModelName(), QStringLiteral("Edited")) << "the model stays as it was";
    EXPECT_EQ(MacrosWindowUndo::RedoMenuTitle(), QStringLiteral("Redo Paste"));

    // Redo writes the edit back, so nothing committed is lost.
    MacrosWindowUndo::Redo();
    Settle();
    EXPECT_EQ(FileName(), QStringLiteral("Edited"));
    EXPECT_EQ(ModelName(), QStringLiteral("Edited"));
    EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);
    EXPECT_TRUE(MacrosWindowUndo::RedoStackForTesting().empty());
}
} // namespace

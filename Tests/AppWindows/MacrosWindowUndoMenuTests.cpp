// The Edit menu's Undo and Redo follow the focus: the macro file's steps while the Macros window is
// key, the search field's own typing while it has the focus, and a change of focus into or out of
// the search field leaves none of its typing steps behind; an undo that reloads the model while
// the macro editor shows a macro gives the editor that macro again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "App/QVAppDelegate.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Views/ViewList.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const QString kUndoMenuGroupUID = QStringLiteral("0E1D7A11-0000-4000-8000-000000000301");
// The UI tests' clock, which runs what is due only when moved.
Platform::TestClock& UndoMenuTestClock()
{
    return static_cast<Platform::TestClock&>(*Platform::Clock::Current());
}

QString UndoMenuMacroUID(int n)
{
    return QStringLiteral("0E1D7A11-0000-4000-8000-00000000031%1").arg(n);
}

QVariantMap UndoMenuGroup()
{
    QVariantList macros;
    for (int n = 1; n <= 3; ++n)
        macros.append(QVariantMap{{QStringLiteral("UID"), UndoMenuMacroUID(n)},
                                  {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(n)},
                                  {QStringLiteral("Actions"), QVariantList()},
                                  {QStringLiteral("Triggers"), QVariantList()}});
    return {{QStringLiteral("UID"), kUndoMenuGroupUID},
            {QStringLiteral("Name"), QStringLiteral("Before")},
            {QStringLiteral("Macros"), macros}};
}

class MacrosWindowUndoMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
        mDelegate = std::make_unique<QVAppDelegate>();
        QVApplication::shared()->setDelegate(mDelegate.get());
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{UndoMenuGroup()}}},
                                      std::nullopt);
        MacrosWindowUndo::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
        MacrosWindowInterface::Start();
        ASSERT_NE(MacrosWindowInterface::Window(), nullptr);
        mWindow = MacrosWindowInterface::ShownWindow();
        ASSERT_NE(mWindow, nullptr);
        mWindow->show();
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
        QVTextField* field = MacrosWindowInterface::Window()->searchField();
        ASSERT_NE(field, nullptr);
        mSearch = field->lineEdit();
        ASSERT_NE(mSearch, nullptr);
    }
    void TearDown() override
    {
        MacrosWindowUndo::ResetForTesting();
        MacrosWindowInterface::ApplicationWillTerminate();
        QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        QVApplication::shared()->setDelegate(nullptr);
        mDelegate.reset();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    QVMenuItem* EditItem(int64_t tag) const
    {
        QVMenu* edits = mDelegate->mainMenuNamed(QStringLiteral("editMenu"));
        if (!edits)
            return nullptr;
        for (QVMenuItem* item : edits->items())
            if (item->tag() == tag)
                return item;
        return nullptr;
    }
    // The focus moves as a click or Tab moves it; the menu follows once the change is posted.
    bool FocusOn(QWidget* widget, const QByteArray& undoAction)
    {
        widget->setFocus(Qt::TabFocusReason);
        return RunMainLoopUntil([&] { return EditItem(7001) && EditItem(7001)->action() == undoAction; });
    }
    // Chooses the item through the menu, as a user does.
    ::testing::AssertionResult Choose(const QString& title)
    {
        TestSupport::MenuDriver driver(mDelegate->mainMenuNamed(QStringLiteral("editMenu")));
        if (::testing::AssertionResult opened = driver.Open(); !opened)
            return opened;
        return driver.Choose(title);
    }
    static QString GroupName()
    {
        const MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(kUndoMenuGroupUID);
        return group ? group->GetName() : QString();
    }

    std::unique_ptr<QVAppDelegate> mDelegate;
    std::unique_ptr<MMacroDomain> mDomain;
    QVWindow* mWindow = nullptr;
    QLineEdit* mSearch = nullptr;
};

TEST_F(MacrosWindowUndoMenuTest, TheSearchFieldsTypingIsUndoneThereAndForgottenWhenTheFocusLeaves)
{
    QVMenuItem* undo = EditItem(7001);
    QVMenuItem* redo = EditItem(7003);
    ASSERT_TRUE(undo && redo);
    ViewList* macros = MacrosWindowInterface::Window()->macrosViewList();
    ASSERT_NE(macros, nullptr);
    ASSERT_TRUE(FocusOn(macros, "macrosUndo:"));
    EXPECT_EQ(redo->action(), QByteArray("macrosRedo:"));

    // One step of the macro file to undo.
    MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(kUndoMenuGroupUID);
    ASSERT_NE(group, nullptr);
    group->SetName(QStringLiteral("After"));
    MacrosWindowInterface::NoteChange(QStringLiteral("Paste"),
                                      MacrosWindowChange(kMacrosWindowChangeGroupsChanged, nullptr, group));
    ASSERT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);

    ASSERT_TRUE(FocusOn(mSearch, "undo:"));
    EXPECT_EQ(redo->action(), QByteArray("redo:"));
    QTest::keyClicks(mSearch, QStringLiteral("abc"));
    ASSERT_EQ(mSearch->text(), QStringLiteral("abc"));
    ASSERT_TRUE(Choose(QStringLiteral("Undo")));
    EXPECT_NE(mSearch->text(), QStringLiteral("abc")) << "the typing is undone";
    EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u) << "the macro file's step stays";
    EXPECT_EQ(GroupName(), QStringLiteral("After"));
    ASSERT_TRUE(Choose(QStringLiteral("Redo")));
    EXPECT_EQ(mSearch->text(), QStringLiteral("abc"));
    EXPECT_TRUE(mSearch->isUndoAvailable());

    // Out of the field: the file's step is back on the menu, with its title.
    ASSERT_TRUE(FocusOn(macros, "macrosUndo:"));
    bool enabled = false;
    EXPECT_TRUE(MacrosWindowUndo::ValidateMenuItem(undo, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(undo->title(), QStringLiteral("Undo Paste"));
    // Back in: the typing made before is not there to undo, and the text is as it was.
    ASSERT_TRUE(FocusOn(mSearch, "undo:"));
    EXPECT_FALSE(mSearch->isUndoAvailable());
    EXPECT_FALSE(mSearch->isRedoAvailable());
    EXPECT_EQ(mSearch->text(), QStringLiteral("abc"));
}

TEST_F(MacrosWindowUndoMenuTest, ADeletionInOneOfTwoWindowsRebuildsBothAndMovesOnlyItsSelection)
{
    MacrosWindowController* a = MacrosWindowInterface::Window();
    MacrosWindowController* b = MacrosWindowInterface::NewEditorWindow();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(MacrosWindowInterface::Window(), b) << "the new window is in front";
    ASSERT_TRUE(a->selectObjectWithUID(UndoMenuMacroUID(2)));
    ASSERT_TRUE(b->selectObjectWithUID(UndoMenuMacroUID(3)));
    ASSERT_TRUE(RunMainLoopUntil([&] {
        return a->selectedObjectUID() == UndoMenuMacroUID(2) &&
               b->selectedObjectUID() == UndoMenuMacroUID(3);
    }));
    int deletedPosts = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &deletedPosts, [&deletedPosts](const XNotification&) { ++deletedPosts; }, QStringLiteral("MacrosDeleted"));
    auto* group = dynamic_cast<MMacroGroup*>(MMacroSerializedObject::FindObjectByUID(kUndoMenuGroupUID));
    MMacro* deleted = MMacroSerializedObject::FindMacroByUID(UndoMenuMacroUID(2));
    const MMacro* next = MMacroSerializedObject::FindMacroByUID(UndoMenuMacroUID(1));
    ASSERT_TRUE(group && deleted && next);
    group->DeleteMacro(deleted);
    MacrosWindowInterface::NoteChange(QStringLiteral("Delete Macro"),
                                      MacrosWindowChange(kMacrosWindowChangeMacrosDeleted, a, kMacrosWindowChangeSelect,
                                                         MacrosWindowChange::ObjectSet{next}));
    XNotificationCenter::RemoveApplicationInternalObserver(&deletedPosts);
    EXPECT_EQ(deletedPosts, 2) << "once by each window";
    EXPECT_TRUE(RunMainLoopUntil([&] {
        return a->selectedObjectUID() == UndoMenuMacroUID(1) &&
               a->macrosViewList()->allSubviews().size() == 2 && b->macrosViewList()->allSubviews().size() == 2;
    })) << a->macrosViewList()->allSubviews().size() << " / " << b->macrosViewList()->allSubviews().size();
    EXPECT_EQ(a->window()->firstResponder(), a->macrosViewList()) << "the deleting window focuses its list";
    EXPECT_EQ(b->selectedObjectUID(), UndoMenuMacroUID(3)) << "the other keeps its selection";

    // An undo stops the recording of every window.
    a->setRecordingForTesting(true);
    b->setRecordingForTesting(true);
    MacrosWindowInterface::StopRecording();
    EXPECT_FALSE(a->recording());
    EXPECT_FALSE(b->recording());
}

TEST_F(MacrosWindowUndoMenuTest, AWindowThatStopsBeingKeySavesAPendingChangeAtOnce)
{
    MMacroSerializedObject* group = MMacroSerializedObject::FindObjectByUID(kUndoMenuGroupUID);
    ASSERT_NE(group, nullptr);
    group->SetName(QStringLiteral("Pending"));
    MacrosWindowInterface::NoteChange(QStringLiteral("Paste"),
                                      MacrosWindowChange(kMacrosWindowChangeGroupsChanged, nullptr, group));
    ASSERT_TRUE(MacrosWindowUndo::NeedSaveAllMacros());
    QVWindow other(QRectF(50, 50, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&other));
    EXPECT_TRUE(RunMainLoopUntil([] { return !MacrosWindowUndo::NeedSaveAllMacros(); }))
        << "the save waited for its second";
    // Not key: the Edit menu's items are the standard ones.
    EXPECT_EQ(EditItem(7001)->action(), QByteArray("undo:"));
}

TEST_F(MacrosWindowUndoMenuTest, ClosingOneOfTwoWindowsRemovesItAndClosingTheLastQuits)
{
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("MacrosWindow")}});
    MacrosWindowController* a = MacrosWindowInterface::Window();
    MacrosWindowController* b = MacrosWindowInterface::NewEditorWindow();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(MacrosWindowInterface::Window(), b);
    b->window()->close();
    UndoMenuTestClock().Advance(0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return MacrosWindowInterface::Window() == a; }));
    a->window()->close();
    UndoMenuTestClock().Advance(0);
    EXPECT_TRUE(RunMainLoopUntil([] {
        return ScopedLogPreferences::Lines().contains(QStringLiteral("The last Macros window closed: the editor quits"));
    })) << ScopedLogPreferences::Lines().join(u'\n').toStdString();
    EXPECT_EQ(MacrosWindowInterface::Window(), a) << "the last window stays in the list for the next launch";
}

// The model read from a macro file, so that an undo has a saved file to go back to.
class MacrosWindowUndoReloadTest : public MacrosWindowUndoMenuTest
{
protected:
    void SetUp() override
    {
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        RemoveFiles();
        MacrosWindowUndoMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        MMacroPreferenceFile::EditorHooks hooks;
        hooks.reloadWindows = &MacrosWindowUndo::HandleReloadMacros;
        MMacroPreferenceFile::SetEditorHooks(hooks);
        const QVariantMap root{{QStringLiteral("MacroGroups"), QVariantList{UndoMenuGroup()}},
                               {QStringLiteral("MacroPreferencesVersion"), 102},
                               {QStringLiteral("MacroDefaultsVersion"), 102},
                               {QStringLiteral("Version"), MMacroDomain::GetOurVersion()}};
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), *PlistToData(root)));
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();
    }
    void TearDown() override
    {
        Settle();
        MacrosWindowUndoMenuTest::TearDown();
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        RemoveFiles();
    }
    static void Settle()
    {
        PerformCoalesced::WaitForQueue();
        TestSupport::RunPendingEvents();
        MMacroPreferenceFile::WaitForSavesToFinish();
        TestSupport::RunPendingEvents();
    }
    static void RemoveFiles()
    {
        QDir(MMacroPreferenceFile::RevisionsFolder()).removeRecursively();
        for (const QString& name : QDir(QVPreferences::FolderPath()).entryList({QStringLiteral("Quavrel Macros*")}))
            QFile::remove(QVPreferences::FolderPath() + u'/' + name);
    }
};

TEST_F(MacrosWindowUndoReloadTest, AnUndoShowingTheSameMacroGivesTheEditorTheReloadedMacro)
{
    MacrosWindowController* window = MacrosWindowInterface::Window();
    ASSERT_NE(window, nullptr);
    window->setEditState(true);
    MacroEditDetailController* editor = window->macroEditDetailController();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->titleTextField(), nullptr);
    ASSERT_TRUE(window->selectObjectWithUID(UndoMenuMacroUID(1)));
    UndoMenuTestClock().Advance(0.01);
    ASSERT_TRUE(RunMainLoopUntil([&] {
        return window->isMacroEditDetail() && editor->macro() &&
               editor->macro()->GetUID() == UndoMenuMacroUID(1) &&
               window->savedSelectionState().value(QStringLiteral("SelectedMacroUIDs")) ==
                   QVariant(QVariantList{UndoMenuMacroUID(1)});
    }));
    ASSERT_EQ(editor->titleTextField()->stringValue(), QStringLiteral("Macro 1"));

    // The name typed into the editor's field and committed, as the field's action does.
    editor->titleTextField()->setStringValue(QStringLiteral("Renamed"));
    editor->doTitleChangedAction(editor->titleTextField());
    ASSERT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);
    ASSERT_EQ(MMacroSerializedObject::FindMacroByUID(UndoMenuMacroUID(1))->GetName(), QStringLiteral("Renamed"));
    const int64_t decisions = window->selectionDecisions();

    // The reload brings back the same macro (by its UID) under the same selection: the editor
    // must be given it again, or it would go on showing the undone name.
    MacrosWindowUndo::Undo();
    EXPECT_GT(window->selectionDecisions(), decisions) << "the restored selection decides at once";
    const MMacro* reloaded = MMacroSerializedObject::FindMacroByUID(UndoMenuMacroUID(1));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetName(), QStringLiteral("Macro 1"));
    EXPECT_EQ(editor->macro(), reloaded);
    EXPECT_TRUE(window->isMacroEditDetail());
    EXPECT_EQ(editor->titleTextField()->stringValue(), QStringLiteral("Macro 1"));
    EXPECT_FALSE(MacrosWindowUndo::ReloadInProgress());
    const int64_t afterUndo = window->selectionDecisions();

    // Outside a reload the same macro is not given again: the field is left as the user has it.
    editor->titleTextField()->setStringValue(QStringLiteral("Typing"));
    window->selectionChanged();
    UndoMenuTestClock().Advance(0.01);
    ASSERT_TRUE(RunMainLoopUntil([&] { return window->selectionDecisions() > afterUndo; }));
    EXPECT_EQ(editor->titleTextField()->stringValue(), QStringLiteral("Typing"));
}
} // namespace

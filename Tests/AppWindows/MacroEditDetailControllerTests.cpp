// The macro editor of a Macros window in edit state: the name and what a save does to a name
// being typed, the enable line and the dimmed icon, the actions line, the triggers that cannot
// fire dropped when the macro is let go, the trigger rows and their remove button, the scroll
// position remembered per macro, the recording indicator, the tutorial values, the layout, and
// a deleted macro making every operation a no-op.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "MacroEditWindowTest.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace
{
QString EditUID(int n)
{
    return QStringLiteral("7E0D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap EditHotKey(qint64 keyCode)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), keyCode},
            {QStringLiteral("Modifiers"), qint64(256)}};
}

QVariantMap EditComment(qint64 uid, bool active)
{
    QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                       {QStringLiteral("Title"), QStringLiteral("note")},
                       {QStringLiteral("Text"), QStringLiteral("text")},
                       {QStringLiteral("ActionUID"), uid}};
    if (!active)
        action.insert(QStringLiteral("IsActive"), false);
    return action;
}

QVariantMap EditMacro(int n, const QString& name, const QVariantList& triggers, const QVariantList& actions,
                      bool active = true)
{
    QVariantMap macro{{QStringLiteral("UID"), EditUID(n)},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Triggers"), triggers},
                      {QStringLiteral("Actions"), actions}};
    if (!active)
        macro.insert(QStringLiteral("IsActive"), false);
    return macro;
}

class MacroEditDetailTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        QVariantList manyTriggers;
        for (int i = 0; i < 20; ++i)
            manyTriggers.append(EditHotKey(10 + i));
        const QVariantMap mailOnly{
            {QStringLiteral("Targeting"),
             QVariantMap{{QStringLiteral("Targeting"), QStringLiteral("Included")},
                         {QStringLiteral("TargetingApps"),
                          QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Mail.app")},
                                                   {QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.mail")}}}}}}};
        QVariantMap mailGroup{{QStringLiteral("UID"), EditUID(2)},
                              {QStringLiteral("Name"), QStringLiteral("Mail")},
                              {QStringLiteral("Macros"), QVariantList{EditMacro(201, u"In Mail"_qs, {}, {})}}};
        mailGroup.insert(mailOnly);
        OpenOver(QVariantList{QVariantMap{{QStringLiteral("UID"), EditUID(1)},
                                          {QStringLiteral("Name"), QStringLiteral("Work")},
                                          {QStringLiteral("Macros"),
                                           QVariantList{EditMacro(101, u"Alpha"_qs, {EditHotKey(38), EditHotKey(39)},
                                                                  {EditComment(1, true)}),
                                                        EditMacro(102, u"Beta"_qs, {EditHotKey(40)},
                                                                  {EditComment(2, false), EditComment(3, false)}, false),
                                                        EditMacro(103, u"Tall"_qs, manyTriggers, {}),
                                                        EditMacro(104, u"Plain"_qs, {}, {})}}},
                              mailGroup});
    }
    void TearDown() override
    {
        MacroEditWindowTest::TearDown();
        QVPreferences::Remove(QVPreferences::kMacroScrollPositionID);
    }

    static MMacro* Macro(int n) { return MMacroSerializedObject::FindMacroByUID(EditUID(n)); }
    void Show(int n)
    {
        mWindow->showMacroEditDetail();
        mPane->setMacro(Macro(n));
    }
};

TEST_F(MacroEditDetailTest, TheEnableLineAndTheActionsLine)
{
    struct Case
    {
        int macro;
        const char* trigger;
        const char* actions;
    };
    const Case cases[] = {
        {101, "Triggered by any of the following:", "Will execute the following actions:"},
        {102, "Triggered by any of the following (when macro is enabled):",
         "Will execute the following actions (all actions currently disabled):"},
        {201, "Triggered by any of the following (when Mail is at front):", "Will execute the following actions:"},
        {104, "Triggered by any of the following:", "Will execute the following actions:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.macro);
        Show(c.macro);
        EXPECT_EQ(mPane->triggerEnableButton()->title(), QString::fromUtf8(c.trigger));
        EXPECT_EQ(mPane->actionsTextField()->stringValue(), QString::fromUtf8(c.actions));
        EXPECT_EQ(mPane->titleTextField()->stringValue(), Macro(c.macro)->GetName());
        EXPECT_EQ(mPane->triggerEnableButton()->state(), Macro(c.macro)->IsActive() ? 1 : 0);
    }
}

TEST_F(MacroEditDetailTest, DisablingDimsTheIconAndSaves)
{
    Show(101);
    EXPECT_FALSE(mPane->titleImage()->icon().IsDimmed());
    mPane->triggerEnableButton()->button()->click();
    EXPECT_FALSE(Macro(101)->IsActive());
    EXPECT_EQ(mSaved, QStringList{u"Disable Macro"_qs});
    EXPECT_EQ(mPane->triggerEnableButton()->title(), u"Triggered by any of the following (when macro is enabled):"_qs);
    EXPECT_TRUE(mPane->titleImage()->icon().IsDimmed());
    mPane->triggerEnableButton()->button()->click();
    EXPECT_TRUE(Macro(101)->IsActive());
    EXPECT_EQ(mSaved, (QStringList{u"Disable Macro"_qs, u"Enable Macro"_qs}));
    EXPECT_EQ(mPane->triggerEnableButton()->title(), u"Triggered by any of the following:"_qs);
    EXPECT_FALSE(mPane->titleImage()->icon().IsDimmed());
}

TEST_F(MacroEditDetailTest, ANameTypedSavesAndIsNeverOverwrittenWhileTyped)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    Show(101);
    QStringList renamed;
    XNotificationCenter::AddCocoaObserver(
        &renamed,
        [&renamed](const XNotification& note) {
            renamed << note.userInfo.value_or(QVariantMap()).value(u"MacroUID"_qs).toString();
        },
        u"QV_MacroNameChanged"_qs);
    QVTextField* name = mPane->titleTextField();
    mWindow->window()->makeFirstResponder(name);
    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), u"Renamed"_qs);
    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Macro(101)->GetName(), u"Renamed"_qs);
    EXPECT_EQ(mSaved, QStringList{u"Title Change"_qs});
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_TRUE(RunMainLoopUntil([&] { return !renamed.isEmpty(); }, 5));
    EXPECT_EQ(renamed, QStringList{EditUID(101)});

    // More typing, then another change saves while the field still holds the focus.
    QTest::keyClicks(name->lineEdit(), u" again"_qs);
    mPane->save(u"Other Change"_qs);
    EXPECT_EQ(name->stringValue(), u"Renamed again"_qs);
    // Without the focus a save shows the macro's name.
    mWindow->window()->makeFirstResponder(mWindow->macrosViewList());
    name->setStringValue(u"Stale"_qs);
    mPane->save(QString());
    EXPECT_EQ(name->stringValue(), Macro(101)->GetName());
    XNotificationCenter::RemoveEveryCocoaObserver(&renamed);
}

TEST_F(MacroEditDetailTest, LettingGoDropsTriggersThatCannotFire)
{
    // A new hot key trigger has no key until one is typed into it.
    TTriggerList triggers;
    triggers.push_back(TBaseTrigger::CreateFromPropertyList(EditHotKey(32767)));
    Macro(101)->SetTriggerList(std::move(triggers));
    Show(101);
    EXPECT_EQ(mPane->tutorialValueFor(u"has hot key trigger"_qs), 1);
    EXPECT_EQ(mPane->triggersController()->countOfEntries(), 1);
    EXPECT_TRUE(mPane->triggersController()->entryControllerAtIndex(0)->hasInfo());
    mPane->clearMacro();
    EXPECT_EQ(mSaved, QStringList{u"Trigger Change"_qs});
    EXPECT_TRUE(Macro(101)->GetTriggerList().empty());
    // Only the add-only row is left.
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 1);
    EXPECT_FALSE(mPane->triggersController()->entryControllerAtIndex(0)->hasInfo());
    EXPECT_EQ(mPane->macro(), nullptr);

    mSaved.clear();
    Show(102);
    mPane->clearMacro();
    EXPECT_TRUE(mSaved.isEmpty()) << "nothing was useless, so nothing is saved";
}

TEST_F(MacroEditDetailTest, RemovingATriggerRowStoresANewListAndRebuildsTheRows)
{
    Show(101);
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 2);
    AddRemoveEntryController* first = mPane->triggersController()->entryControllerAtIndex(0);
    AddRemoveEntryController* second = mPane->triggersController()->entryControllerAtIndex(1);
    QTest::mouseClick(first->removeButton()->button(), Qt::LeftButton);
    EXPECT_EQ(mSaved, QStringList{u"Trigger Change"_qs});
    ASSERT_EQ(Macro(101)->GetTriggerList().size(), 1u);
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 1);
    EXPECT_NE(mPane->triggersController()->entryControllerAtIndex(0), second) << "the rows are rebuilt";
    EXPECT_TRUE(mPane->triggersController()->entryControllerAtIndex(0)->canAdd());
}

TEST_F(MacroEditDetailTest, TheScrollPositionIsRememberedOutsideSetMacroOnly)
{
    QVScrollView* scroll = mWindow->macroEditDetailScrollView();
    MacroHistoryController* history = mWindow->macroHistoryController();
    history->setMacroScrollPosition(300, EditUID(103));
    history->setMacroScrollPosition(50, EditUID(104));
    Show(103);
    EXPECT_EQ(scroll->documentVisibleRect().y(), 300.0);
    // Scrolling while a macro shows is remembered for it.
    scroll->scrollToPoint(QPointF(0, 200));
    EXPECT_EQ(history->macroScrollPositionForMacro(EditUID(103)), 200.0f);
    // The short macro's pane cannot stay scrolled once its rows are built; that scrolling is
    // not the user's, so its place is kept.
    Show(104);
    EXPECT_EQ(scroll->documentVisibleRect().y(), 0.0);
    EXPECT_EQ(history->macroScrollPositionForMacro(EditUID(104)), 50.0f);
    EXPECT_EQ(history->macroScrollPositionForMacro(EditUID(103)), 200.0f);
}

TEST_F(MacroEditDetailTest, RecordingHidesTheNewActionButtonAndShowsTheIndicator)
{
    Show(101);
    EXPECT_FALSE(mPane->newActionButton()->isHidden());
    EXPECT_TRUE(mPane->recordingView()->isHidden());
    mPane->setRecording(true);
    EXPECT_TRUE(mPane->newActionButton()->isHidden());
    EXPECT_FALSE(mPane->recordingView()->isHidden());
    mPane->setRecording(false);
    EXPECT_FALSE(mPane->newActionButton()->isHidden());
    EXPECT_TRUE(mPane->recordingView()->isHidden());
}

TEST_F(MacroEditDetailTest, TutorialValues)
{
    struct Case
    {
        int macro;
        const char* key;
        int64_t value;
    };
    const Case cases[] = {
        {101, "#triggers", 2},           {101, "#actions", 1},          {102, "#actions", 2},
        {101, "macro untitled", 0},      {101, "has hot key trigger", 0}, {102, "has hot key trigger", 2},
        {103, "has hot key trigger", 0}, {104, "has hot key trigger", 0}, {101, "has open file action", 0},
        {101, "no such key", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.macro));
        Show(c.macro);
        EXPECT_EQ(mPane->tutorialValueFor(QString::fromUtf8(c.key)), c.value);
    }
}

TEST_F(MacroEditDetailTest, ADeletedMacroMakesEveryOperationANoOp)
{
    Show(101);
    MMacroGroup* group = Macro(101)->GetOwningGroup();
    group->DeleteMacro(Macro(101));
    ASSERT_EQ(Macro(101), nullptr);
    mPane->save(u"Title Change"_qs);
    mPane->doTitleChangedAction(nullptr);
    mPane->doEnableAction(nullptr);
    mPane->clearMacro();
    EXPECT_TRUE(mSaved.isEmpty());
}

TEST(MacroEditDetailLayout, TheLayoutIsSound)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacroEditDetailController::InstallClasses();
    QFile file(QStringLiteral(":/Editor/Layouts/MacroEditDetailView.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("MacroEditDetailView"), file.readAll()), QStringList());
}
} // namespace

// The hot-key trigger's pane in a trigger row of the macro editor: a hot key added from the
// new-trigger menu takes the keyboard and records a keystroke into the macro; the fire-type
// pop-up shows and sets fire types and tap counts by its tags; a cleared field stores no key; a
// hidden pane writes nothing; the pane stays for another hot key and goes for another type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include "EditorFields/Recording/KeyMonitor.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Macros/MMacro.h"
#include "Platform/Clock.h"
#include "MacrosWindow/AddRemoveTriggerEntryController.h"
#include "TestSupport.h"
#include "Triggers/THotKeyTrigger.h"
#include "TriggerEditors/THotKeyTriggerEditor.h"
#include "TriggerEditors/TTypedStringTriggerEditor.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "TriggerPaneTest.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

using TestSupport::RunMainLoopUntil;

namespace THotKeyTriggerEditorTests
{
QVariantMap PaneHotKey(qint64 keyCode, const QString& fireType = QString(), qint64 taps = 0)
{
    QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                        {QStringLiteral("KeyCode"), keyCode},
                        {QStringLiteral("Modifiers"), qint64(256)}};
    if (!fireType.isEmpty())
        trigger.insert(QStringLiteral("FireType"), fireType);
    if (taps > 0)
        trigger.insert(QStringLiteral("TapCount"), taps);
    return trigger;
}

class HotKeyPaneTest : public TriggerPaneTest
{
protected:
    void SetUp() override { OpenWithMacros({{}, {PaneHotKey(38, u"Tapped"_qs, 7)}}); }

    static const THotKeyTrigger* StoredHotKey(int n) { return Stored<THotKeyTrigger>(n); }
    THotKeyTriggerEditor* HotKeyPane(int index) const { return PaneOf<THotKeyTriggerEditor>(index); }
    static ::testing::AssertionResult ChooseFireType(THotKeyTriggerEditor* pane, const QString& title)
    {
        return Choose(pane->hotKeyFireType(), title);
    }
};

TEST_F(HotKeyPaneTest, AHotKeyAddedFromTheMenuRecordsTheKeystrokeIntoTheMacro)
{
    ASSERT_TRUE(Show(101));
    AddRemoveTriggerEntryController* addOnly = Row(0);
    ASSERT_NE(addOnly, nullptr);
    QTest::mousePress(addOnly->addAloneButton()->button(), Qt::LeftButton);
    QVMenu* menu = mPane->newTriggerMenuButton()->menu();
    ASSERT_TRUE(RunMainLoopUntil([&] { return menu->isVisible(); }, 5));
    menu->setActiveAction(menu->itemWithTag(kTriggerTypeHotKey));
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(RunMainLoopUntil([&] { return mSaved.contains(u"Trigger Add"_qs); }, 5));
    THotKeyTriggerEditor* pane = HotKeyPane(0);
    ASSERT_NE(pane, nullptr) << "a hot key gets its own pane";
    EXPECT_EQ(pane->hotKeyView()->tag(), THotKeyTriggerEditor::kHotKeyViewTag);
    EXPECT_EQ(pane->hotKeyView()->includeModifiers(), HotKeyViewModifiers::kInclude);
    EXPECT_FALSE(pane->hotKeyView()->goodKey());
    EXPECT_EQ(pane->hotKeyFireType()->selectedTag(), 0);
    // The pane sits under the row's line, inside the row grown for it.
    const QRect paneRect = pane->view()->geometry();
    EXPECT_EQ(paneRect.top(), AddRemoveTriggerEntryController::BaseHeight());
    EXPECT_LE(paneRect.top() + paneRect.height(), Row(0)->view()->height());
    // The new row's field takes the keyboard and records the next key: Ctrl+Alt+J is the
    // command and option modifiers with J's key code (38).
    ASSERT_TRUE(RunMainLoopUntil([&] { return mWindow->window()->firstResponder() == pane->hotKeyView(); }, 5));
    // The offscreen platform leaves the closed menu the active window, where a window system
    // gives it back to the window.
    ASSERT_TRUE(RunMainLoopUntil([&] { return !menu->isVisible(); }, 5));
    ASSERT_TRUE(TestSupport::ActivateForTest(mWindow->window()));
    ASSERT_TRUE(RunMainLoopUntil([] { return KeyMonitor::IsTakingKeys(); }, 5));
    const auto rows = mPane->triggersController()->entryControllers();
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : pane->hotKeyView();
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, held, 36 + 8, 0, 0, QStringLiteral("j"));
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_J, held, 36 + 8, 0, 0, QStringLiteral("j"));
    QApplication::sendEvent(to, &release);
    ASSERT_TRUE(RunMainLoopUntil([&] { return mSaved.contains(u"Trigger Change"_qs); }, 5));
    const THotKeyTrigger* stored = StoredHotKey(101);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetKeyCode(), 38u);
    EXPECT_EQ(stored->GetModifiers(), uint32_t(kCarbonCommand | kCarbonOption));
    EXPECT_EQ(stored->GetFireType(), kHotKeyTriggerFirePressed);
    EXPECT_EQ(mPane->triggersController()->entryControllers(), rows) << "an edit keeps the rows";
    EXPECT_EQ(HotKeyPane(0), pane);
    EXPECT_NE(pane->trigger(), Macro(101)->GetTriggerList().front().get()) << "the macro holds its own clone";
}

TEST_F(HotKeyPaneTest, TheFireTypePopUpShowsAndSetsFireTypesAndTapCounts)
{
    ASSERT_TRUE(Show(102));
    THotKeyTriggerEditor* pane = HotKeyPane(0);
    ASSERT_NE(pane, nullptr);
    // Seven taps while four are shown: an item is made from the three-tap one.
    QVPopUpButton* popUp = pane->hotKeyFireType();
    EXPECT_EQ(popUp->selectedTag(), 107);
    EXPECT_EQ(popUp->titleOfSelectedItem(), u"is tapped 7 times"_qs);
    EXPECT_NE(popUp->menu()->itemWithTag(104), nullptr);
    EXPECT_NE(popUp->menu()->itemWithTag(204), nullptr);

    struct Fill
    {
        const char* fireType;
        qint64 taps;
        qint64 tag;
    };
    AddRemoveTriggerEntryController* row = Row(0);
    for (const Fill& fill : {Fill{"TappedOnly", 2, 202}, Fill{"Released", 0, 2}, Fill{"LongPressed", 0, 5},
                             Fill{"WhileDown", 0, 1}, Fill{"Pressed", 0, 0},
                             // Counts a tag cannot carry show as the most it can.
                             Fill{"Tapped", 150, 199}, Fill{"TappedOnly", 4294967295, 299},
                             Fill{"Tapped", 7, 107}})
    {
        SCOPED_TRACE(fill.fireType);
        const auto trigger = TBaseTrigger::CreateFromPropertyList(PaneHotKey(40, QString::fromUtf8(fill.fireType), fill.taps));
        ASSERT_TRUE(trigger);
        row->setTrigger(*trigger);
        EXPECT_EQ(HotKeyPane(0), pane) << "the same type keeps its pane";
        EXPECT_EQ(popUp->selectedTag(), fill.tag);
        EXPECT_EQ(pane->hotKeyView()->keyCode(), 40);
    }

    // A plain fire type keeps the stored tap count; a tapped item sets both.
    struct Choice
    {
        const char* title;
        HotKeyTriggerFireType fireType;
        uint32_t taps;
    };
    const Choice choices[] = {{"is released", kHotKeyTriggerFireReleased, 7},
                              {"is tapped 4 times and no more", kHotKeyTriggerFireTappedOnly, 4},
                              {"is long pressed", kHotKeyTriggerFireLongPressed, 4},
                              {"is tapped twice", kHotKeyTriggerFireTapped, 2}};
    int commits = 0;
    for (const Choice& choice : choices)
    {
        SCOPED_TRACE(choice.title);
        ASSERT_TRUE(ChooseFireType(pane, QString::fromUtf8(choice.title)));
        EXPECT_EQ(mSaved.count(u"Trigger Change"_qs), ++commits);
        const THotKeyTrigger* stored = StoredHotKey(102);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetFireType(), choice.fireType);
        EXPECT_EQ(stored->GetTapCount(), choice.taps);
        EXPECT_EQ(stored->GetKeyCode(), 40u) << "the keystroke is written with it";
    }

    // An edit after a count no tag can carry keeps the fire type and writes the most a tag can.
    row->setTrigger(*TBaseTrigger::CreateFromPropertyList(PaneHotKey(40, u"Tapped"_qs, 150)));
    pane->hotKeyView()->clearPressed();
    ASSERT_NE(StoredHotKey(102), nullptr);
    EXPECT_EQ(StoredHotKey(102)->GetFireType(), kHotKeyTriggerFireTapped);
    EXPECT_EQ(StoredHotKey(102)->GetTapCount(), 99u);
}

TEST_F(HotKeyPaneTest, AClearedFieldStoresNoKeyAndAHiddenPaneWritesNothing)
{
    ASSERT_TRUE(Show(102));
    THotKeyTriggerEditor* pane = HotKeyPane(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->hotKeyView()->modifiers(), uint32_t(kCarbonCommand));
    pane->hotKeyView()->clearPressed();
    ASSERT_EQ(mSaved, QStringList{u"Trigger Change"_qs});
    ASSERT_NE(StoredHotKey(102), nullptr);
    EXPECT_EQ(StoredHotKey(102)->GetKeyCode(), uint32_t(kNoKeyCode));
    EXPECT_EQ(StoredHotKey(102)->GetModifiers(), 0u);

    pane->view()->setHidden(true);
    pane->hotKeyView()->setModifiers(kCarbonCommand, 12);
    pane->hotKeyView()->sendAction();
    EXPECT_EQ(mSaved, QStringList{u"Trigger Change"_qs});
    EXPECT_EQ(StoredHotKey(102)->GetKeyCode(), uint32_t(kNoKeyCode));
}

TEST_F(HotKeyPaneTest, ATypedStringTriggerTakesThePaneAway)
{
    ASSERT_TRUE(Show(102));
    AddRemoveTriggerEntryController* row = Row(0);
    QPointer<QVView> paneView = HotKeyPane(0)->view();
    const auto typed = TBaseTrigger::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")},
                    {QStringLiteral("TypedString"), QStringLiteral(";sig")}});
    ASSERT_TRUE(typed);
    row->setTrigger(*typed);
    EXPECT_EQ(HotKeyPane(0), nullptr);
    EXPECT_NE(dynamic_cast<TTypedStringTriggerEditor*>(row->triggerEditor()), nullptr);
    EXPECT_TRUE(paneView.isNull()) << "the hot key pane went with its view";
}

TEST(HotKeyPaneLayout, TheLayoutIsSound)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    QFile file(u":/Editor/Layouts/THotKeyTrigger.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"THotKeyTrigger"_qs, file.readAll()).join(u'\n').toStdString(), "");
}

} // namespace THotKeyTriggerEditorTests

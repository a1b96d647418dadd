// The panes of the triggers learned by doing the thing once: a mouse gesture's requirement always
// names what was held while it was drawn (or falls back when a mouse requirement lost its
// button), and a device key's element comes from the engine's report, is cleared with the field
// and stays cleared, while a modifier box switches to "these modifiers".
#include <gtest/gtest.h>

#include <QTest>

#include "LogTestSupport.h"
#include "Triggers/TGestureTrigger.h"
#include "Triggers/THIDTrigger.h"
#include "TriggerEditors/TGestureTriggerEditor.h"
#include "TriggerEditors/THIDTriggerEditor.h"
#include "TriggerPaneTest.h"
#include "XCAF/XPropertyList.h"

namespace TGestureAndHIDTriggerEditorTests
{
using R = GestureRequirement;
constexpr uint32_t kOption = 0x800;
constexpr uint32_t kShift = 0x200;

QVariant Gesture(R requirement, uint32_t modifiers, int32_t button, const QString& gesture = u"RDL"_qs)
{
    TGestureTrigger trigger;
    trigger.SetGesture(gesture);
    trigger.SetRequirement(requirement, modifiers, button);
    return trigger.CopyToPropertyList();
}

TEST(GestureAdjustment, TheRequirementNamesWhatWasHeld)
{
    const struct
    {
        R before;
        int32_t storedButton;
        uint32_t modifiers;
        int32_t button;
        R after;
        uint32_t afterModifiers;
        int32_t afterButton;
    } cases[] = {
        {R::kNothing, 0, kOption, 3, R::kUseModifiersAndMouse, kOption, 3},
        {R::kUseModifiersOrMouse, 4, kOption, 5, R::kUseModifiersOrMouse, kOption, 5},
        {R::kUseMouse, 3, kShift, 0, R::kUseModifiersOrMouse, kShift, 3},
        {R::kNothing, 0, kShift | 0x10000, 0, R::kUseModifiers, kShift, 0},
        {R::kUseModifiers, 0, 0, 4, R::kUseModifiersOrMouse, 0, 4},
        {R::kNothing, 0, 0, 6, R::kUseMouse, 0, 6},
        // Nothing held: only the last rule, a mouse requirement without its button.
        {R::kUseMouse, 0, 0, 0, R::kNothing, 0, 0},
        {R::kUseModifiersAndMouse, 0, 0, 0, R::kUseModifiers, 0, 0},
        {R::kUseModifiers, 0, 0, 0, R::kUseModifiers, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.before) << " " << c.modifiers << " " << c.button);
        TGestureTrigger trigger;
        trigger.SetRequirement(c.before, 0, c.storedButton);
        TGestureTriggerEditor::AdjustTrigger(trigger, c.modifiers, c.button);
        EXPECT_EQ(trigger.GetGestureRequirement(), c.after);
        EXPECT_EQ(trigger.GetModifiers(), c.afterModifiers);
        EXPECT_EQ(trigger.GetButton(), c.afterButton);
    }
}

class RecordedPaneTest : public TriggerPaneTest
{
protected:
    int Changes() const { return int(mSaved.count(u"Trigger Change"_qs)); }
};

TEST_F(RecordedPaneTest, AGestureDrawnOrClearedAndTheButtonPopUpAdjustTheRequirement)
{
    OpenWithMacros({{Gesture(R::kNothing, 0, 0)},
                    {Gesture(R::kUseMouse, 0, 4)},
                    {Gesture(R::kUseModifiersOrMouse, kShift, 5)}});

    // Drawn with Option and button 3 on a trigger that needs nothing.
    ASSERT_TRUE(Show(101));
    auto* pane = PaneOf<TGestureTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    pane->gestureView()->gotGesture(u"URD"_qs, kOption, 3);
    const TGestureTrigger* saved = Stored<TGestureTrigger>(101);
    EXPECT_EQ(saved->GetGesture(), u"URD"_qs);
    EXPECT_EQ(saved->GetGestureRequirement(), R::kUseModifiersAndMouse);
    EXPECT_EQ(saved->GetModifiers(), kOption);
    EXPECT_EQ(saved->GetButton(), 3);
    // The controls show the adjusted trigger.
    EXPECT_EQ(pane->gestureRequired()->indexOfSelectedItem(), int(R::kUseModifiersAndMouse));
    EXPECT_EQ(pane->gestureModifiersController()->modifierBits(), kOption);
    EXPECT_EQ(pane->gestureMouseButton()->selectedTag(), 3);

    // Cleared: the gesture goes, the rest stays.
    pane->gestureView()->clearPressed();
    saved = Stored<TGestureTrigger>(101);
    EXPECT_EQ(saved->GetGesture(), QString());
    EXPECT_EQ(saved->GetGestureRequirement(), R::kUseModifiersAndMouse);
    EXPECT_EQ(saved->GetModifiers(), kOption);
    EXPECT_EQ(saved->GetButton(), 3);
    EXPECT_EQ(pane->gestureView()->gesture(), QString());
    EXPECT_EQ(Changes(), 2);
    // The cleared trigger survives the file: it holds an empty gesture text, not none.
    const QVResult<QByteArray> data = PlistToData(QVariant(saved->CopyToPropertyList()), PlistFormat::Binary);
    ASSERT_TRUE(data);
    const QVResult<QVariant> read = PlistFromData(*data);
    ASSERT_TRUE(read);
    const std::unique_ptr<TBaseTrigger> reread = TBaseTrigger::CreateFromPropertyList(*read);
    ASSERT_NE(reread, nullptr) << "a cleared gesture trigger is lost on the next load";
    EXPECT_EQ(reread->CompareWith(*saved), 0);

    // No button: a mouse requirement falls back to what remains.
    for (const auto& [macro, after] : {std::pair{102, R::kNothing}, std::pair{103, R::kUseModifiers}})
    {
        SCOPED_TRACE(macro);
        ASSERT_TRUE(Show(macro));
        auto* shown = PaneOf<TGestureTriggerEditor>(0);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(Choose(shown->gestureMouseButton(), u"no mouse button"_qs));
        EXPECT_EQ(Stored<TGestureTrigger>(macro)->GetGestureRequirement(), after);
        EXPECT_EQ(Stored<TGestureTrigger>(macro)->GetGesture(), u"RDL"_qs);
        EXPECT_EQ(shown->gestureRequired()->indexOfSelectedItem(), int(after));
    }
}

QVariantMap PadButton()
{
    return {{u"ElementName"_qs, u"Pad Button 3"_qs},     {u"ElementShortName"_qs, u"Button 3"_qs},
            {u"ElementVendorID"_qs, qint64(0x1234)},     {u"ElementProductID"_qs, qint64(0x5678)},
            {u"ElementDeviceUsagePage"_qs, qint64(1)},   {u"ElementDeviceUsage"_qs, qint64(5)},
            {u"ElementUsagePage"_qs, qint64(9)},         {u"ElementUsage"_qs, qint64(3)},
            {u"ElementCookie"_qs, qint64(0x122)},        {u"ElementValue"_qs, qint64(1)},
            {u"ElementSomethingNew"_qs, u"ignored"_qs}};
}

TEST_F(RecordedPaneTest, ADeviceKeyIsLearnedClearedAndStaysClearedAndAModifierMeansTheseModifiers)
{
    QVariantMap keypad = PadButton();
    keypad.insert(u"MacroTriggerType"_qs, u"HID"_qs);
    keypad.insert(u"ElementName"_qs, u"Keypad 1"_qs);
    keypad.insert(u"UseModifiers"_qs, false);
    OpenWithMacros({{keypad}});
    ASSERT_TRUE(Show(101));
    auto* pane = PaneOf<THIDTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->selectedUseModifiersTag(), THIDTriggerEditor::kAnyModifiersTag);

    // The engine's report of a press.
    pane->hidView()->gotHIDTriggers(PadButton());
    const THIDTrigger* saved = Stored<THIDTrigger>(101);
    EXPECT_EQ(saved->GetElementName(), u"Pad Button 3"_qs);
    EXPECT_FALSE(saved->GetElement().IsNone());

    // A report the trigger cannot read leaves the element; the fire type is still written.
    QVariantMap unreadable = PadButton();
    unreadable.insert(u"ElementVendorID"_qs, u"not a number"_qs);
    unreadable.insert(u"ElementName"_qs, u"Broken"_qs);
    const qsizetype lines = TestSupport::LogLines().size();
    pane->hidView()->gotHIDTriggers(unreadable);
    EXPECT_EQ(Stored<THIDTrigger>(101)->GetElementName(), u"Pad Button 3"_qs);
    EXPECT_TRUE(TestSupport::LogLines().mid(lines).join(u'\n').contains(
        u"THIDTrigger::SetElementAndNameFromDictionary exception"_qs));

    // Cleared, then another fire type: the element stays cleared.
    pane->hidView()->clearPressed();
    EXPECT_TRUE(Stored<THIDTrigger>(101)->GetElement().IsNone());
    ASSERT_TRUE(Choose(pane->hidFireType(), u"is tapped twice and no more"_qs));
    saved = Stored<THIDTrigger>(101);
    EXPECT_TRUE(saved->GetElement().IsNone());
    EXPECT_EQ(saved->GetElementName(), u"None"_qs);
    EXPECT_EQ(saved->GetFireType(), HIDTriggerFireType::kTappedOnly);
    EXPECT_EQ(saved->GetTapCount(), 2u);

    // A modifier box while "any modifiers" is chosen.
    QVButton* option = nullptr;
    for (QVButton* box : pane->hidModifiersController()->buttonViews())
        if (box->tag() == qint64(kOption))
            option = box;
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option->button(), Qt::LeftButton);
    saved = Stored<THIDTrigger>(101);
    EXPECT_TRUE(saved->GetUseModifiers());
    EXPECT_EQ(saved->GetModifiers(), kOption);
    EXPECT_EQ(pane->selectedUseModifiersTag(), THIDTriggerEditor::kTheseModifiersTag);
    // And back to any modifiers, the boxes kept.
    QTest::mouseClick(pane->useModifiersCell(THIDTriggerEditor::kAnyModifiersTag)->button(), Qt::LeftButton);
    EXPECT_FALSE(Stored<THIDTrigger>(101)->GetUseModifiers());
    EXPECT_EQ(Stored<THIDTrigger>(101)->GetModifiers(), kOption);
    EXPECT_EQ(pane->selectedUseModifiersTag(), THIDTriggerEditor::kAnyModifiersTag);
}
} // namespace TGestureAndHIDTriggerEditorTests

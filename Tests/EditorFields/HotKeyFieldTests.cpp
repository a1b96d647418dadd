#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "EditorFields/Recording/HotKeyView.h"
#include "EditorFields/Recording/KeyMonitor.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"

using FieldsTest::testClock;

namespace
{
// Evdev codes, as the X server numbers them less 8.
constexpr quint32 kEvdevK = 37;
constexpr quint32 kEvdevF5 = 63;
constexpr quint32 kEvdevKeypad5 = 76;
constexpr quint32 kEvdevEscape = 1;

class HotKeyFieldTest : public FieldsTest::FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        KeyMonitor::ResetForTesting();
        KeyMonitor::SetSuspendHook([this](bool suspend) { suspensions.push_back(suspend); });
        field = new HotKeyView(QRectF(20, 100, 200, 24));
        window->contentView()->addSubview(field);
        field->setObjectName(QStringLiteral("hotKey"));
        field->setTarget(&recorder);
        field->setAction("changed:");
        popUp = new QVPopUpButton(QRectF(230, 100, 60, 24));
        popUp->addItemWithTitle(QStringLiteral("Keys"));
        window->contentView()->addSubview(popUp);
        field->setOtherKeysPopUp(popUp);
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
        // Each test focuses the field itself.
        window->makeFirstResponder(nullptr);
        ASSERT_FALSE(KeyMonitor::IsTakingKeys());
        suspensions.clear();
    }
    void TearDown() override
    {
        KeyMonitor::ResetForTesting();
        FieldsTest::SettleCoalescedWork(KeyMonitor::kRenewInterval);
        FieldsFixture::TearDown();
    }

    ::testing::AssertionResult StartRecording()
    {
        window->makeFirstResponder(field);
        if (TestSupport::RunMainLoopUntil([&] { return KeyMonitor::IsTakingKeys(); }, 5))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field did not start taking keys";
    }

    // A press and release as the window system delivers them to the focused widget.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 evdev, const QString& text = QString())
    {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : field;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, evdev + 8, 0, 0, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, evdev + 8, 0, 0, text);
        QApplication::sendEvent(to, &release);
    }

    HotKeyView* field = nullptr;
    QVPopUpButton* popUp = nullptr;
    std::vector<bool> suspensions;
};

TEST_F(HotKeyFieldTest, RecordsOneKeyByTheFieldsMode)
{
    struct Case
    {
        int32_t mode;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 evdev;
        uint16_t keyCode;
        uint32_t expected;
    };
    const Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {HotKeyViewModifiers::kExclude, Qt::Key_K, commandShift, kEvdevK, 40, 0},
        {HotKeyViewModifiers::kInclude, Qt::Key_K, commandShift, kEvdevK, 40, kCarbonCommand | kCarbonShift},
        {HotKeyViewModifiers::kIncludeExtras, Qt::Key_K, commandShift, kEvdevK, 40, kCarbonCommand | kCarbonShift},
        {HotKeyViewModifiers::kExclude, Qt::Key_F5, Qt::ShiftModifier, kEvdevF5, 96, 0},
        {HotKeyViewModifiers::kInclude, Qt::Key_F5, Qt::ShiftModifier, kEvdevF5, 96, kCarbonShift},
        {HotKeyViewModifiers::kIncludeExtras, Qt::Key_F5, Qt::ShiftModifier, kEvdevF5, 96,
         kCarbonShift | kCarbonFunction},
        {HotKeyViewModifiers::kInclude, Qt::Key_5, Qt::KeypadModifier, kEvdevKeypad5, 87, 0},
        {HotKeyViewModifiers::kIncludeExtras, Qt::Key_5, Qt::KeypadModifier, kEvdevKeypad5, 87, kCarbonNumberPad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.keyCode);
        recorder.values.clear();
        field->setModifiers(0, kNoKeyCode);
        field->setIncludeModifiers(c.mode);
        ASSERT_TRUE(StartRecording());
        Type(Qt::Key_Shift, Qt::ShiftModifier, 42); // a modifier alone records nothing
        Type(c.key, c.modifiers, c.evdev, QStringLiteral("k"));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !recorder.values.isEmpty(); }, 5));
        EXPECT_EQ(field->keyCode(), c.keyCode);
        EXPECT_EQ(field->modifiers(), c.expected);
        EXPECT_EQ(recorder.values.size(), 1);
        // One key ends the recording: the field resigns and lets go of the keyboard.
        EXPECT_NE(window->firstResponder(), field);
        EXPECT_FALSE(KeyMonitor::IsTakingKeys());
        EXPECT_EQ(KeyMonitor::MonitorCount(), 0u);
    }
    // Each recording suspended the engine's keyboard triggers and resumed them.
    ASSERT_EQ(suspensions.size(), 2 * std::size(cases));
    for (size_t i = 0; i < suspensions.size(); ++i)
        EXPECT_EQ(suspensions[i], i % 2 == 0);
}

TEST_F(HotKeyFieldTest, EscapeOrARecordedKeyEndsTheRecordingAndTheFocusGoesOn)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 evdev;
        uint16_t keyCode;
        uint32_t modifiersAfter;
        size_t sent;
    };
    const Case cases[] = {
        // Escape alone keeps the key the field had and sends nothing.
        {Qt::Key_Escape, Qt::NoModifier, kEvdevEscape, 40, kCarbonCommand, 0},
        // With a modifier it is a hot key like any other.
        {Qt::Key_Escape, Qt::ShiftModifier, kEvdevEscape, 53, kCarbonShift, 1},
        {Qt::Key_K, Qt::NoModifier, kEvdevK, 40, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keyCode);
        recorder.values.clear();
        field->setModifiers(kCarbonCommand, 40);
        ASSERT_TRUE(StartRecording());
        Type(c.key, c.modifiers, c.evdev);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !KeyMonitor::IsTakingKeys(); }, 5));
        EXPECT_EQ(field->keyCode(), c.keyCode);
        EXPECT_EQ(field->modifiers(), c.modifiersAfter);
        EXPECT_EQ(size_t(recorder.values.size()), c.sent);
        // On to the next control, so that a keyboard user goes on from there.
        EXPECT_TRUE(popUp->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == popUp)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        window->makeFirstResponder(nullptr);
    }
}

TEST_F(HotKeyFieldTest, KeysOutsideRecordingAreNotRecorded)
{
    // Not first responder: keys take the normal path and change nothing.
    Type(Qt::Key_K, Qt::ControlModifier, kEvdevK, QStringLiteral("k"));
    TestSupport::RunPendingEvents();
    EXPECT_FALSE(field->goodKey());
    EXPECT_TRUE(recorder.values.isEmpty());
}

TEST_F(HotKeyFieldTest, ClearStoresNoKeyAndSendsOnce)
{
    field->setModifiers(kCarbonCommand, 40);
    ASSERT_TRUE(StartRecording());
    field->clearPressed();
    EXPECT_EQ(field->keyCode(), 32767);
    EXPECT_EQ(field->modifiers(), 0u);
    EXPECT_EQ(recorder.values.size(), 1);
    EXPECT_FALSE(KeyMonitor::IsTakingKeys());
}

TEST_F(HotKeyFieldTest, FunctionKeyFromTheSubmenuTakesTheModifiersHeldAtOpening)
{
    struct Case
    {
        int32_t mode;
        uint32_t expected;
    };
    const Case cases[] = {{HotKeyViewModifiers::kIncludeExtras, kCarbonOption | kCarbonFunction},
                          {HotKeyViewModifiers::kInclude, kCarbonOption}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        field->setIncludeModifiers(c.mode);
        TestSupport::MenuDriver driver(popUp->menu());
        ASSERT_TRUE(driver.Open(kCocoaOption));
        QVMenuItem* functionKeys = popUp->menu()->itemWithTitle(qvr::localized(QStringLiteral("FunctionKeySubmenu")));
        ASSERT_TRUE(functionKeys && functionKeys->submenu());
        QVMenuItem* f5 = functionKeys->submenu()->itemWithTag(96);
        ASSERT_TRUE(f5);
        f5->trigger();
        driver.Close();
        EXPECT_EQ(field->keyCode(), 96);
        EXPECT_EQ(field->modifiers(), c.expected);
    }
}

TEST_F(HotKeyFieldTest, AdjustModifiersOnlyWithAKeyAndModifiers)
{
    const QString adjust = QStringLiteral("Adjust Modifiers");
    struct Case
    {
        int32_t mode;
        bool key;
        bool shown;
    };
    for (const Case& c : {Case{HotKeyViewModifiers::kInclude, false, false},
                          Case{HotKeyViewModifiers::kExclude, true, false}, Case{HotKeyViewModifiers::kInclude, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.key);
        field->setIncludeModifiers(c.mode);
        field->setModifiers(0, kNoKeyCode);
        if (c.key)
            field->setModifiers(kCarbonCommand, 40);
        field->menuNeedsUpdate(popUp->menu());
        EXPECT_EQ(popUp->menu()->itemWithTitle(adjust) != nullptr, c.shown);
    }
    // Shift toggled twice: back where it started, one action each time.
    field->setModifiers(kCarbonCommand | kCarbonOption, 40);
    recorder.values.clear();
    for (int i = 0; i < 2; ++i)
    {
        field->menuNeedsUpdate(popUp->menu());
        QVMenuItem* shift = popUp->menu()->itemWithTitle(adjust)->submenu()->itemWithTitle(QStringLiteral("⇧ Shift"));
        ASSERT_TRUE(shift);
        EXPECT_EQ(shift->state(), i);
        shift->trigger();
    }
    EXPECT_EQ(field->modifiers(), kCarbonCommand | kCarbonOption);
    EXPECT_EQ(recorder.values.size(), 2);
}

TEST_F(HotKeyFieldTest, OtherKeyPromptLastsThreeSecondsOrUntilAKey)
{
    field->setModifiers(kCarbonCommand, 40);
    EXPECT_FALSE(field->getDrawString().italic);
    field->doOtherMenuItem(nullptr);
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(field->getDrawString().italic);
    testClock().Advance(2.9);
    EXPECT_TRUE(field->getDrawString().italic);
    testClock().Advance(0.2);
    EXPECT_FALSE(field->getDrawString().italic);

    field->doOtherMenuItem(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return KeyMonitor::IsTakingKeys(); }, 5));
    Type(Qt::Key_K, Qt::NoModifier, kEvdevK, QStringLiteral("k"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !recorder.values.isEmpty(); }, 5));
    EXPECT_FALSE(field->getDrawString().italic);
    EXPECT_EQ(field->modifiers(), 0u);
}

TEST_F(HotKeyFieldTest, AnOpenMenuTakesTheKeyboardBackUntilItCloses)
{
    ASSERT_TRUE(StartRecording());
    TestSupport::MenuDriver driver(popUp->menu());
    ASSERT_TRUE(driver.Open());
    EXPECT_TRUE(field->isTrackingMenu());
    EXPECT_FALSE(KeyMonitor::IsTakingKeys());
    EXPECT_EQ(suspensions, (std::vector<bool>{true, false}));
    // The arrow keys reach the menu instead of the field.
    ASSERT_EQ(driver.ActiveItemTitle(), QString());
    driver.PressKey(Qt::Key_Down);
    EXPECT_NE(driver.ActiveItemTitle(), QString());
    EXPECT_FALSE(field->goodKey());
    driver.Close();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return KeyMonitor::IsTakingKeys(); }, 5));
    EXPECT_EQ(window->firstResponder(), field);
}

TEST_F(HotKeyFieldTest, ALateKeyOfAnEndedRecordingIsDropped)
{
    ASSERT_TRUE(StartRecording());
    // The key is taken, but the recording ends before the main loop hands it on.
    Type(Qt::Key_K, Qt::ControlModifier, kEvdevK, QStringLiteral("k"));
    window->makeFirstResponder(nullptr);
    auto* second = new HotKeyView(QRectF(20, 60, 200, 24));
    window->contentView()->addSubview(second);
    second->show();
    second->setTarget(&recorder);
    second->setAction("changed:");
    window->makeFirstResponder(second);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return second->isRecording() && KeyMonitor::IsTakingKeys(); }, 5));
    TestSupport::RunPendingEvents();
    EXPECT_FALSE(field->goodKey());
    EXPECT_FALSE(second->goodKey());
    EXPECT_TRUE(recorder.values.isEmpty());
}

TEST_F(HotKeyFieldTest, LosingTheKeyWindowOrTheFieldEndsTheRecording)
{
    ASSERT_TRUE(StartRecording());
    QVWindow other(QRectF(500, 100, 200, 100));
    ASSERT_TRUE(TestSupport::ActivateForTest(&other));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !KeyMonitor::IsTakingKeys(); }, 5));
    EXPECT_EQ(window->firstResponder(), field); // it keeps the focus of its own window
    EXPECT_EQ(field->lastColorSet(), KeySelectionView::ColorSet::First);

    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return KeyMonitor::IsTakingKeys(); }, 5));
    delete field;
    field = nullptr;
    EXPECT_FALSE(KeyMonitor::IsTakingKeys());
    EXPECT_FALSE(KeyMonitor::IsSuspending());
}

TEST_F(HotKeyFieldTest, ARefusedGrabIsTriedForTwoHundredMilliseconds)
{
    struct Case
    {
        int refusals;
        bool taken;
    };
    for (const Case& c : {Case{3, true}, Case{100, false}})
    {
        SCOPED_TRACE(c.refusals);
        int tries = 0;
        KeyMonitor::SetGrabHook([&](QWindow*, bool grab) { return !grab || ++tries > c.refusals; });
        window->makeFirstResponder(field);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return field->isRecording(); }, 5));
        EXPECT_FALSE(KeyMonitor::IsTakingKeys());
        for (int step = 0; step < 12 && !KeyMonitor::IsTakingKeys(); ++step)
        {
            testClock().Advance(KeyMonitor::kGrabRetryInterval);
            // Keys are handed on from the loop's turn after the grab held.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(KeyMonitor::IsTakingKeys(), c.taken);
        EXPECT_EQ(tries, c.taken ? c.refusals + 1 : 11);
        EXPECT_EQ(TestSupport::LogLines().contains(QStringLiteral("Could not monitor keystrokes")), !c.taken);
        EXPECT_EQ(KeyMonitor::IsSuspending(), c.taken);
        window->makeFirstResponder(nullptr);
    }
}

TEST_F(HotKeyFieldTest, TheSuspensionIsRenewedWhileRecording)
{
    ASSERT_TRUE(StartRecording());
    testClock().Advance(KeyMonitor::kRenewInterval);
    testClock().Advance(KeyMonitor::kRenewInterval);
    EXPECT_EQ(suspensions, (std::vector<bool>{true, true, true}));
    window->makeFirstResponder(nullptr);
    testClock().Advance(KeyMonitor::kRenewInterval);
    EXPECT_EQ(suspensions, (std::vector<bool>{true, true, true, false}));
}

TEST_F(HotKeyFieldTest, FieldLooksAndAccessibility)
{
    EXPECT_EQ(HotKeyView().tag(), -1);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(field->lastColorSet(), KeySelectionView::ColorSet::Normal);
    EXPECT_FALSE(field->clearButtonShown());
    EXPECT_TRUE(field->getDrawString().italic);
    EXPECT_EQ(KeySelectionView::accessibilityRoleDescription(), QStringLiteral("Key Button"));
    ASSERT_TRUE(StartRecording());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return field->clearButtonShown(); }, 5));
    EXPECT_EQ(field->lastColorSet(), KeySelectionView::ColorSet::FirstKey);
    field->setModifiers(kCarbonCommand, 40);
    EXPECT_EQ(field->accessibilityLabel(), field->getDrawString().text);
    EXPECT_FALSE(field->getDrawString().italic);
}
TEST_F(HotKeyFieldTest, TheClearButtonClearsOnlyForAPressReleasedInsideIt)
{
    field->setModifiers(kCarbonCommand, 40);
    ASSERT_TRUE(StartRecording());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return field->clearButtonShown(); }, 5));
    const QPoint inside(field->width() - 5 - 6, field->height() / 2);
    const QPoint outside(20, field->height() / 2);
    // Out and released outside: nothing; out and back before the release: cleared.
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(field, outside);
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_TRUE(field->goodKey());
    EXPECT_TRUE(recorder.values.isEmpty());
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(field, outside);
    QTest::mouseMove(field, inside);
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(field->goodKey());
    EXPECT_EQ(recorder.values.size(), 1);
    EXPECT_NE(window->firstResponder(), field);

    // Not focused: the first press only focuses, even on the button's place.
    field->setModifiers(kCarbonCommand, 40);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(field->goodKey());
}
} // namespace

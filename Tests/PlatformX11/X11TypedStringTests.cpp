// Typed strings on a private X server: an abbreviation typed through XTest (as the keyboard
// would, from another connection) reaches the engine's typed-string manager through the XInput
// raw stream and fires its trigger, on a U.S. layout, while another client grabs the keyboard,
// and on a German layout whose dead acute makes "é".
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "Platform/GlobalInputStream.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11HotKeyRegistrar.h"
#include "Platform/X11/X11InputStream.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"

using TestSupport::RunMainLoopUntil;

namespace
{

class RecordingTypedString final : public TTypedStringTrigger
{
public:
    explicit RecordingTypedString(const QString& typed)
    {
        SetSettings(typed, kTypedStringTriggerCaseExact, false, true, true);
    }
    void DoActionList(const QString& value) override { values.append(value); }
    QStringList values;
};

TEST(X11TypedStrings, XTestTypingFiresTheTriggerOnEveryLayoutAndDuringAGrab)
{
    QV_PRIVATE_X_SERVER(display, false);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us"))) << "setxkbmap is needed to switch layouts";
    auto layout = Platform::X11KeyboardLayout::Open(display);
    ASSERT_TRUE(layout.ok()) << layout.error().toStdString();
    Platform::KeyboardLayout::Install(*layout);
    SystemDefinedKeys::ResetForTesting();
    auto stream = Platform::X11InputStream::Open(display);
    ASSERT_TRUE(stream.ok()) << stream.error().toStdString();
    Platform::GlobalInputStream::Install(*stream);
    TTriggerManagerDomain::CreateTriggerManagers();
    TTypedStringTriggerManager* manager = TTypedStringTriggerManager::GetManager();
    ASSERT_TRUE(manager);

    RecordingTypedString abbreviation(QStringLiteral("qvx"));
    RecordingTypedString accented(QStringLiteral("café"));
    for (RecordingTypedString* trigger : {&abbreviation, &accented})
    {
        TTriggerManagerDomain::InsertTrigger(trigger);
        trigger->Register();
    }
    ASSERT_TRUE(Platform::GlobalInputStream::IsWatching());

    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    Tap(keyboard, {KEY_A, KEY_SPACE, KEY_Q, KEY_V, KEY_X});
    ASSERT_TRUE(RunMainLoopUntil([&] { return abbreviation.values.size() == 1; }, 10));
    EXPECT_EQ(abbreviation.values, QStringList{QStringLiteral("qvx")});
    EXPECT_EQ(abbreviation.SimulateDeletes(), 3);

    // A key that is one of our hot keys goes to the hot key, not to the focused application: it
    // is not typing.
    auto hotKeys = Platform::X11HotKeyRegistrar::Open(display);
    ASSERT_TRUE(hotKeys.ok()) << hotKeys.error().toStdString();
    Platform::HotKeyRegistrar::Install(*hotKeys);
    ASSERT_TRUE((*hotKeys)->Register(1, 0, 12).ok()); // Q alone
    manager->ZapCurrentTypedSequence(QStringLiteral("test"));
    Tap(keyboard, {KEY_Q, KEY_V, KEY_X});
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return manager->TypedBufferForTesting() == QStringLiteral("vx"); }, 10))
        << manager->TypedBufferForTesting().size();
    EXPECT_EQ(abbreviation.values.size(), 1);
    Platform::HotKeyRegistrar::Install(nullptr);
    hotKeys->reset();

    // Another client holds the keyboard: raw events still arrive.
    X11TestClient grabber(display);
    auto grab = grabber.Raw();
    auto* grabbed = xcb_grab_keyboard_reply(grab,
                                            xcb_grab_keyboard(grab, 0, grabber.Root(), XCB_CURRENT_TIME,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                            nullptr);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(grabbed);
    manager->ZapCurrentTypedSequence(QStringLiteral("test"));
    Tap(keyboard, {KEY_Q, KEY_V, KEY_X});
    ASSERT_TRUE(RunMainLoopUntil([&] { return abbreviation.values.size() == 2; }, 10));
    xcb_ungrab_keyboard(grab, XCB_CURRENT_TIME);
    grabber.Sync();

    // German: the key right of ß is a dead acute; with E it types é.
    const QString before = Platform::KeyboardLayout::Current().Identifier();
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("de")));
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return Platform::KeyboardLayout::Current().Identifier() != before; }, 10));
    manager->ZapCurrentTypedSequence(QStringLiteral("test"));
    Tap(keyboard, {KEY_C, KEY_A, KEY_F, KEY_EQUAL, KEY_E});
    ASSERT_TRUE(RunMainLoopUntil([&] { return accented.values.size() == 1; }, 10))
        << manager->TypedBufferForTesting().size();
    EXPECT_EQ(accented.values, QStringList{QStringLiteral("café")});
    EXPECT_EQ(accented.SimulateDeletes(), 4);

    // On the German layout Y and Z swap places: the key labelled Z on a U.S. keyboard types y.
    manager->ZapCurrentTypedSequence(QStringLiteral("test"));
    Tap(keyboard, {KEY_Z});
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return manager->TypedBufferForTesting() == QStringLiteral("y"); }, 10));

    for (RecordingTypedString* trigger : {&abbreviation, &accented})
        TTriggerManagerDomain::RemoveTrigger(trigger);
    EXPECT_FALSE(Platform::GlobalInputStream::IsWatching());
    TTriggerManagerDomain::Terminate();
    TTriggerManagerDomain::CreateTriggerManagers();
    Platform::GlobalInputStream::Install(nullptr);
    Platform::KeyboardLayout::Install(nullptr);
    SystemDefinedKeys::ResetForTesting();
    SetServerLayout(display, QStringLiteral("us"));
}

} // namespace

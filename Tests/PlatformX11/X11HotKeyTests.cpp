// Hot keys on a private X server: a registered keystroke pressed through XTest (as the user's
// keyboard would) fires its trigger in this process, Caps Lock or not, and a keystroke that
// another client already grabbed is refused.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "Platform/HotKeyRegistrar.h"
#include "Platform/X11/X11HotKeyRegistrar.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"

using TestSupport::RunMainLoopUntil;

namespace
{

constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kControlOption = 0x1800;
constexpr uint32_t kF1 = 122;
constexpr uint32_t kF2 = 120;

class CountingHotKey final : public THotKeyTrigger
{
public:
    CountingHotKey(uint32_t modifiers, uint32_t keyCode) { SetKeystroke(modifiers, keyCode); }
    void DoActionList(const QString&) override { ++runs; }
    int runs = 0;
};

TEST(X11HotKeys, XTestPressFiresTheTriggerAndTakenKeysAreRefused)
{
    QV_PRIVATE_X_SERVER(display, false);
    ASSERT_TRUE(TestSupport::PrivateBus());
    auto registrar = Platform::X11HotKeyRegistrar::Open(display);
    ASSERT_TRUE(registrar.ok()) << registrar.error().toStdString();
    Platform::HotKeyRegistrar::Install(*registrar);
    TTriggerManagerDomain::CreateTriggerManagers();
    THotKeyTriggerManager* manager = THotKeyTriggerManager::GetManager();
    ASSERT_TRUE(manager);

    // Another program holds Control-Option-F2: Super+Alt+F2.
    X11TestClient other(display);
    ASSERT_TRUE(other.Ok());
    xcb_grab_key(other.Raw(), 1, other.Root(), XCB_MOD_MASK_4 | XCB_MOD_MASK_1, KEY_F2 + 8,
                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    other.Sync();

    CountingHotKey commandF1(kCommand, kF1);
    CountingHotKey taken(kControlOption, kF2);
    for (CountingHotKey* trigger : {&commandF1, &taken})
    {
        TTriggerManagerDomain::InsertTrigger(trigger);
        trigger->Register();
    }
    EXPECT_TRUE(manager->IsHotKeyRegistered(kCommand, kF1));
    EXPECT_FALSE(manager->IsHotKeyRegistered(kControlOption, kF2));

    X11TestClient keyboard(display);
    FakeKeys(keyboard, {{KEY_LEFTCTRL, true}, {KEY_F1, true}, {KEY_F1, false}, {KEY_LEFTCTRL, false}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return commandF1.runs == 1; }, 10));

    // With Caps Lock on the same keystroke still fires.
    FakeKeys(keyboard, {{KEY_CAPSLOCK, true}, {KEY_CAPSLOCK, false}});
    FakeKeys(keyboard, {{KEY_LEFTCTRL, true}, {KEY_F1, true}, {KEY_F1, false}, {KEY_LEFTCTRL, false}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return commandF1.runs == 2; }, 10));
    FakeKeys(keyboard, {{KEY_CAPSLOCK, true}, {KEY_CAPSLOCK, false}});

    // Unregistering gives the key back: the other client can grab it now.
    commandF1.UnRegister();
    xcb_generic_error_t* error = xcb_request_check(
        other.Raw(), xcb_grab_key_checked(other.Raw(), 1, other.Root(), XCB_MOD_MASK_CONTROL, KEY_F1 + 8,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);

    for (CountingHotKey* trigger : {&commandF1, &taken})
        TTriggerManagerDomain::RemoveTrigger(trigger);
    TTriggerManagerDomain::Terminate();
    Platform::HotKeyRegistrar::Install(nullptr);
    TTriggerManagerDomain::CreateTriggerManagers();
}

} // namespace

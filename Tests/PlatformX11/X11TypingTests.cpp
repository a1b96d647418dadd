// Simulated input on a private X server, received by another client's window as an editor
// would receive it: a long text with accents, symbols and characters the keymap lacks arrives
// exactly, also while the user still holds Shift, and a click lands where it was aimed.
#include <gtest/gtest.h>

#include <optional>

#include <QUuid>

#include <linux/input-event-codes.h>
#include <xcb/xtest.h>

#include "Engine/QVInstallHooks.h"
#include "MFramework/InsertText.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/Desktop.h"
#include "Platform/InputEventSink.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "X11TestClient.h"
#include "X11TypingWindow.h"
#include "MFramework/ApplicationTarget.h"

using TestSupport::RunMainLoopUntil;

namespace
{

// Printable ASCII, with accented letters, symbols and characters of other scripts mixed in; none
// of the latter are on the server's U.S. keymap.
QString MixedText(int length, unsigned seed)
{
    const QString extras = QString::fromUtf16(u"éèàüöñçßÆ€©±°§¶漢字Ωж☃");
    QString text;
    unsigned state = seed;
    while (text.size() < length)
    {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 16) % 100;
        if (pick < 15)
            text += extras.at(int((state >> 8) % unsigned(extras.size())));
        else
            text += QChar(char16_t(0x20 + (state >> 4) % 95));
    }
    return text;
}

// The user's Shift, held on the shared server by another client until the object goes, also
// when the test stops early. The sink lets go of it for the characters that need it up and
// presses it again after them; those keys travel on the sink's own connection, which the server
// may read after the user's release, leaving Shift down for the tests after. A reply on the
// sink's connection comes only once the server has done all the sink sent before it, so the
// release waits for one.
class UserHeldShift
{
public:
    explicit UserHeldShift(X11TypingWindow& window) : mWindow(window) { Fake(XCB_KEY_PRESS); }
    ~UserHeldShift()
    {
        (void)Platform::InputEventSink::Current().PointerLocation();
        Fake(XCB_KEY_RELEASE);
    }
    UserHeldShift(const UserHeldShift&) = delete;
    UserHeldShift& operator=(const UserHeldShift&) = delete;

private:
    void Fake(uint8_t type)
    {
        xcb_test_fake_input(mWindow.Raw(), type, KEY_LEFTSHIFT + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        mWindow.Sync();
    }
    X11TypingWindow& mWindow;
};

// Where two texts part, with some of each from there, for failure messages.
std::string FirstDifference(const QString& expected, const QString& actual)
{
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    return QStringLiteral("differs at %1: expected \"%2\", got \"%3\"")
        .arg(at)
        .arg(expected.mid(at, 20), actual.mid(at, 20))
        .toStdString();
}

class X11TypingTest : public testing::Test
{
protected:
    void TearDown() override
    {
        InstallInputHooks();
        UCGRemoteControl::ExecutionGroupAllFinished();
        Platform::XDesktop::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }

    // The desktop of the server, with its keyboard and its input sink.
    static testing::AssertionResult InstallDesktop(const QString& display)
    {
        auto desktop = Platform::X11Desktop::Open(display);
        if (!desktop)
            return testing::AssertionFailure() << desktop.error().toStdString();
        Platform::XDesktop::Install(*desktop);
        SystemDefinedKeys::ResetForTesting();
        return testing::AssertionSuccess();
    }

    bool Type(X11TypingWindow& window, const QString& text)
    {
        window.ClearText();
        InsertText job(ApplicationTarget(), mGroup, 0, text);
        job.DoAction();
        return RunMainLoopUntil(
            [&]
            {
                window.Poll();
                return job.IsActionCompleted() && window.Text().size() >= text.size();
            },
            40);
    }

    const QUuid mGroup = QUuid::createUuid();
};

TEST_F(X11TypingTest, TextArrivesExactlyAlsoWithShiftHeldAndClicksLand)
{
    QV_PRIVATE_X_SERVER(display, false);
    ASSERT_TRUE(InstallDesktop(display));
    ASSERT_TRUE(Platform::InputEventSink::Current().IsAvailable());
    X11TypingWindow window(display, QRect(50, 50, 400, 300));
    ASSERT_TRUE(window.Ok());

    const QString text = MixedText(2000, 7);
    ASSERT_TRUE(Type(window, text)) << window.Text().size() << " of " << text.size()
                                    << " characters arrived, " << FirstDifference(text, window.Text());
    EXPECT_EQ(window.Text(), text);

    // Without keystroke delays the text goes in runs, its events at once: more characters off
    // the keymap than there are spare key codes still arrive as typed.
    UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    const QString runs = MixedText(3000, 13);
    ASSERT_TRUE(Type(window, runs)) << window.Text().size() << " of " << runs.size()
                                    << " characters arrived, " << FirstDifference(runs, window.Text());
    EXPECT_EQ(window.Text(), runs);
    InstallInputHooks();

    // The user still holds Shift from the hot key that started the macro: the text is typed as
    // it is, and Shift is down again afterwards. The engine has seen the Shift by the time the
    // macro starts (it came before the hot key's own key), so the test waits for that too: the
    // sink reads the server's reports without asking it at every key.
    std::optional<UserHeldShift> userShift(window);
    ASSERT_TRUE(RunMainLoopUntil([] { return Platform::InputEventSink::Current().ModifierFlags() & 0x20000; }, 5));
    const QString shifted = MixedText(300, 11);
    ASSERT_TRUE(Type(window, shifted)) << FirstDifference(shifted, window.Text());
    EXPECT_EQ(window.Text(), shifted);
    EXPECT_TRUE(Platform::InputEventSink::Current().ModifierFlags() & 0x20000);
    // The same in runs, which hold their own Shift across keys: the user's is told apart from it.
    UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    const QString shiftedRuns = MixedText(1500, 17);
    ASSERT_TRUE(Type(window, shiftedRuns)) << FirstDifference(shiftedRuns, window.Text());
    EXPECT_EQ(window.Text(), shiftedRuns);
    EXPECT_TRUE(Platform::InputEventSink::Current().ModifierFlags() & 0x20000);
    InstallInputHooks();
    userShift.reset();

    // Pasting: the text goes on the clipboard and the paste keystroke makes the window fetch it.
    const QString pasted = MixedText(3000, 5);
    InsertText paste(ApplicationTarget(), mGroup, 1, pasted);
    paste.DoAction();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            window.Poll();
            return paste.IsActionCompleted() && window.Pastes() == 1;
        },
        10));
    EXPECT_EQ(window.Pasted(), pasted);
    // The user's Shift, let go before, is not pressed again around the paste keystroke.
    EXPECT_EQ(Platform::InputEventSink::Current().ModifierFlags(), 0u);

    const auto token = ThreadFinished::GetNewToken();
    UCGRemoteControl::PostMouse(ApplicationTarget(), mGroup, 0, {150, 120}, {150, 120}, true, 1, 0, false,
                                token);
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            window.Poll();
            return window.Clicks() == 1 && ThreadFinished::IsFinished(token);
        },
        10));
    EXPECT_EQ(window.LastClick(), QPoint(100, 70));
    EXPECT_EQ(window.LastButton(), 1);
}

// The primary monitor is the main screen even where another monitor holds the root's corner:
// global coordinates start at the primary's corner, and the pointer, window frames and clicks
// all use that one origin.
TEST_F(X11TypingTest, ThePrimaryMonitorsCornerIsTheGlobalOrigin)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    ASSERT_TRUE(client.SetMonitors({QRect(1280, 0, 640, 480), QRect(0, 0, 1280, 1024)}));
    ASSERT_TRUE(InstallDesktop(display));
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    const auto screens = desktop.Screens();
    ASSERT_TRUE(screens.ok()) << screens.error().toStdString();
    ASSERT_EQ(screens->size(), 2u);
    EXPECT_EQ((*screens)[0].frame, QRectF(0, 0, 640, 480));
    EXPECT_EQ((*screens)[1].frame, QRectF(-1280, 0, 1280, 1024));

    X11TypingWindow window(display, QRect(1280, 0, 200, 150));
    ASSERT_TRUE(window.Ok());
    const auto token = ThreadFinished::GetNewToken();
    UCGRemoteControl::PostMouse(ApplicationTarget(), mGroup, 0, {10, 10}, {10, 10}, true, 1, 0, false, token);
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            window.Poll();
            return window.Clicks() == 1 && ThreadFinished::IsFinished(token);
        },
        10));
    EXPECT_EQ(window.LastClick(), QPoint(10, 10));
    EXPECT_EQ(client.PointerRootPosition(), QPoint(1290, 10));
    EXPECT_EQ(*desktop.MouseLocation(), QPointF(10, 10));

    // A point on the left monitor, moved to by another client, reads with negative x.
    xcb_warp_pointer(client.Raw(), XCB_NONE, client.Root(), 0, 0, 0, 0, 1000, 500);
    client.Sync();
    EXPECT_EQ(*desktop.MouseLocation(), QPointF(-280, 500));
    const auto windows = desktop.Windows();
    ASSERT_TRUE(windows.ok());
    const auto shown = std::find_if(windows->begin(), windows->end(), [&](const Platform::DesktopWindow& w)
                                    { return w.windowNumber == qint64(window.Window()); });
    ASSERT_NE(shown, windows->end());
    EXPECT_EQ(shown->frame, QRectF(0, 0, 200, 150));
}

// Simulated keystrokes carry their modifiers by the one mapping, with no special case for
// shortcuts: ⌘A reaches the window as Ctrl+A, ⌃A as Super+A, ⌥A as Alt+A; nothing stays down.
TEST_F(X11TypingTest, SimulatedModifiersFollowTheOneMapping)
{
    QV_PRIVATE_X_SERVER(display, false);
    ASSERT_TRUE(InstallDesktop(display));
    X11TypingWindow window(display, QRect(50, 50, 400, 300));
    ASSERT_TRUE(window.Ok());

    const struct
    {
        const char* keystroke;
        uint32_t modifiers;
        uint16_t xState;
        xkb_keysym_t keysym;
    } cases[] = {
        {"⌘A", 0x100, XCB_MOD_MASK_CONTROL, XKB_KEY_a},
        {"⌃A", 0x1000, XCB_MOD_MASK_4, XKB_KEY_a},
        {"⌥A", 0x800, XCB_MOD_MASK_1, XKB_KEY_a},
        {"⇧⌘A", 0x300, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, XKB_KEY_A},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keystroke);
        const size_t before = window.KeyPresses().size();
        const auto letter = [&]() -> const X11TypingWindow::KeyPress*
        {
            for (size_t i = before; i < window.KeyPresses().size(); ++i)
                if (window.KeyPresses()[i].keysym == XKB_KEY_a || window.KeyPresses()[i].keysym == XKB_KEY_A)
                    return &window.KeyPresses()[i];
            return nullptr;
        };
        const auto token = ThreadFinished::GetNewToken();
        UCGRemoteControl::SimulateKeystroke(ApplicationTarget(), mGroup, false, c.modifiers, 0, PressAndRelease, false,
                                            token);
        ASSERT_TRUE(RunMainLoopUntil(
            [&]
            {
                window.Poll();
                return ThreadFinished::IsFinished(token) && letter();
            },
            10));
        EXPECT_EQ(letter()->modifiers, c.xState);
        EXPECT_EQ(letter()->keysym, c.keysym);
        EXPECT_EQ(Platform::InputEventSink::Current().ModifierFlags(), 0u);
    }
}

// Which keys are down is kept from what the server reports and from our own keys, so that a
// keystroke need not ask the server: another client's keys are seen going down and up, ours at
// once, whether or not the server has reported them yet, and a key held before the sink opened
// counts as down until it is released (not twice, nor never).
TEST_F(X11TypingTest, KeysDownFollowOtherClientsAndOurOwnKeys)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient user(display);
    const auto fake = [&](uint16_t evdev, bool press)
    {
        xcb_test_fake_input(user.Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        user.Sync();
    };
    // Virtual key codes.
    constexpr uint16_t kA = 0, kS = 1, kB = 11;
    fake(KEY_S, true);
    ASSERT_TRUE(InstallDesktop(display));
    Platform::InputEventSink& sink = Platform::InputEventSink::Current();
    EXPECT_TRUE(sink.KeysDown()[kS]);
    EXPECT_FALSE(sink.KeysDown()[kA]);

    fake(KEY_A, true);
    EXPECT_TRUE(RunMainLoopUntil([&] { return sink.KeysDown().test(kA); }, 5));
    EXPECT_TRUE(sink.IsKeyDown(kS));
    fake(KEY_S, false);
    fake(KEY_A, false);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !sink.KeysDown()[kA] && !sink.KeysDown()[kS]; }, 5));

    Platform::InputEvent key;
    key.type = Platform::InputEvent::KeyDown;
    key.keyCode = kB;
    sink.Post(key, 0);
    EXPECT_TRUE(sink.KeysDown()[kB]);
    // Still down once the server holds it too, and up at once when we let go.
    ASSERT_TRUE(RunMainLoopUntil([] { return Platform::XDesktop::Current().IsKeyDown(kB).value_or(false); }, 5));
    EXPECT_TRUE(RunMainLoopUntil([&] { return sink.IsKeyDown(kB); }, 5));
    key.type = Platform::InputEvent::KeyUp;
    sink.Post(key, 0);
    EXPECT_FALSE(sink.KeysDown()[kB]);
    ASSERT_TRUE(RunMainLoopUntil([] { return !Platform::XDesktop::Current().IsKeyDown(kB).value_or(true); }, 5));
    EXPECT_FALSE(sink.IsKeyDown(kB));
    // Another client holding a key we released stays seen.
    fake(KEY_B, true);
    EXPECT_TRUE(RunMainLoopUntil([&] { return sink.IsKeyDown(kB); }, 5));
    fake(KEY_B, false);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !sink.IsKeyDown(kB); }, 5));
}

} // namespace

namespace
{

TEST(X11KeyboardLayouts, TheServerGroupsAreListedAndSelected)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto layout = Platform::X11KeyboardLayout::Open(display);
    ASSERT_TRUE(layout) << layout.error().toStdString();
    const auto entries = (*layout)->Layouts();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().layoutID, "us");
    Platform::KeyboardLayout::Install(*layout);
    EXPECT_EQ(Platform::KeyboardLayout::Set(QStringLiteral("us")), 0);
    EXPECT_EQ(Platform::KeyboardLayout::Set(QStringLiteral("no-such-layout")),
              Platform::KeyboardLayout::kNoSuchLayout);
    Platform::KeyboardLayout::Install(nullptr);
}

} // namespace

// The invisible key window: whatever frame it is made with it sits at (100, 100), 100 × 100,
// shows nothing, lets clicks through, takes the keyboard when brought forward, and closes as soon
// as anything else takes the keyboard from it.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>

#include "HIFramework/QVApplication.h"
#include "Prompts/InvisibleKeyWindow.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

TEST(InvisibleKeyWindow, IsASmallTransparentWindowThatLetsClicksThrough)
{
    InvisibleKeyWindow window(QRectF(0, 0, 800, 600));
    EXPECT_EQ(window.frame(), QRectF(100, 100, 100, 100));
    const Qt::WindowFlags flags = window.windowFlags();
    for (const auto& [name, flag] : {std::pair{"frameless", Qt::FramelessWindowHint},
                                     {"above the others", Qt::WindowStaysOnTopHint},
                                     {"no shadow", Qt::NoDropShadowWindowHint},
                                     {"clicks pass through", Qt::WindowTransparentForInput}})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(flags.testFlag(flag));
    }
    // It must be able to take the keyboard.
    EXPECT_FALSE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_TRUE(window.canBecomeMainWindow());
}

TEST(InvisibleKeyWindow, ClosesAsSoonAsSomethingElseTakesTheKeyboard)
{
    struct Case
    {
        const char* name;
        bool anotherOfOurs; // else another program comes forward
    };
    for (const Case& c : {Case{"another of our windows becomes key", true}, Case{"another program", false}})
    {
        SCOPED_TRACE(c.name);
        auto invisible = std::make_unique<InvisibleKeyWindow>();
        invisible->makeKeyAndOrderFront(nullptr);
        // Qt has activated it too, not only recorded it as key.
        ASSERT_TRUE(RunMainLoopUntil(
            [&] { return invisible->isKeyWindow() && QApplication::activeWindow() == invisible.get(); }, 5));
        QVWindow other(QRectF(300, 300, 200, 100));
        if (c.anotherOfOurs)
            other.makeKeyAndOrderFront(nullptr);
        else
        {
            // The window system takes activation away: what Qt reports when another program's
            // window is focused.
            QApplication::setActiveWindow(nullptr);
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(invisible.get(), &deactivate);
        }
        EXPECT_TRUE(RunMainLoopUntil([&] { return !invisible->isVisible(); }, 5));
        EXPECT_FALSE(invisible->isKeyWindow());
    }
}

// The engine started as a user starts it on an X desktop: it takes the display it is given
// (the test process itself has none) for its desktop and its own windows, finishes launching and
// quits when the session ends it.
#include <gtest/gtest.h>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"

TEST(EngineOnX11, LaunchesOnThePrivateDisplayAndQuitsWhenAsked)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const qsizetype before = TestSupport::LogLines().size();
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-X"))}));
    EXPECT_EQ(engine.Display(), display);
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(engine.Quit());
    const QStringList lines = TestSupport::LogLines().mid(before);
    EXPECT_TRUE(lines.contains(QStringLiteral("Desktop: x11"))) << lines.join(u'\n').toStdString();
    // Its own windows go to the same display, through Qt's X11 platform.
    EXPECT_TRUE(lines.contains(QStringLiteral("Interface platform: xcb"))) << lines.join(u'\n').toStdString();
    EXPECT_EQ(engine.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(engine.Process().exitCode(), 0);
}

// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the Prompt
// for User Input window with the keyboard in its first field; keys typed by xdotool fill it,
// Tab moves on, Space ticks the box and Return submits, after which the macro writes the values
// to a file and the keyboard goes back to the client. Escape cancels: the macro ends without
// writing. A click on the colour well brings its modeless panel forward with the keyboard. With no
// place stored, the prompt opens centred across the screen, above its middle.
// Everything is read as any other client reads it (xwininfo, xprop, the file).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "EngineHealth.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "X11TestClient.h"
#include "X11WindowCapture.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

TEST(X11EnginePromptForUserInput, TypedValuesAreWrittenAndEscapeWritesNothing)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = QDir::temp().filePath(QStringLiteral("prompt-input.txt"));
    QFile::remove(written);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-prompt-input-macros.py"), {written});
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    // Active as the window manager says, and the keys typed next go to it.
    const auto promptWithKeyboard = [&]
    { return desktop.WaitForKeyboardIn(QStringLiteral("Quavrel"), true); };
    const auto clientHasKeyboardAgain = [&]
    { return desktop.WaitForKeyboardBack(QStringLiteral("Quavrel")); };

    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
    const uint32_t opened = promptWithKeyboard();
    ASSERT_NE(opened, 0u) << "active: " << X11Prompt::ActiveWindow(display);
    // With no place stored yet it opens as a dialog does: centred across the screen, more room
    // below it than above.
    const QRect place = X11Capture::Place(display, opened);
    const QSize screen = X11TestClient(display).RootSize();
    EXPECT_NEAR(place.center().x(), screen.width() / 2.0, 4) << place.x() << "," << place.y();
    EXPECT_GT(place.top(), 0);
    EXPECT_LT(place.top(), screen.height() - place.bottom());
    // The first field has the keyboard; Tab goes to the password, then to the box.
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("hello there")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("s3cret")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("space")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return X11Prompt::LogLinesWith(QStringLiteral("Log: Prompt input written OK")) == 1; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.read(4096));
    file.close();
    EXPECT_EQ(text, QStringLiteral("PFUI Text=hello there\n"
                                   "PFUI PW=s3cret\n"
                                   "PFUI Box=1\n"
                                   "PFUI Menu=red\n"
                                   "PFUI Slider=5\n"
                                   "PFUI Colour=255,0,0,255\n"
                                   "PFUI Date=1699963200\n"));
    EXPECT_TRUE(clientHasKeyboardAgain());

    // Escape is the Cancel button: the macro ends before it writes.
    ASSERT_TRUE(QFile::remove(written));
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_NE(promptWithKeyboard(), 0u);
    const qsizetype ended = X11Prompt::LogLinesWith(X11Prompt::kMacroEnded);
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("not kept")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::LogLinesWith(X11Prompt::kMacroEnded) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Prompt input written")), 1);
    EXPECT_TRUE(clientHasKeyboardAgain());

    // A click on the colour well brings its panel forward with the keyboard; closing the panel
    // gives the keyboard back to the prompt, whose Escape then cancels.
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
    const uint32_t prompt = promptWithKeyboard();
    ASSERT_NE(prompt, 0u);
    const QString info = X11Prompt::Tool(display, OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(prompt)});
    const auto height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    ASSERT_TRUE(height.hasMatch()) << info.toStdString();
    // The layout's 125 points hold a prompt of 17 and no rows; the prompt's top is 48 from the
    // window's, the rows start 10 below it, 32 apart and 22 high, the well's left edge at 190.
    const int promptHeight = height.captured(1).toInt() - 125 - 32 * 7 + 17;
    const int wellY = 48 + promptHeight + 10 + 32 * 5 + 11;
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                 QString::number(prompt), QStringLiteral("216"), QString::number(wellY),
                                 QStringLiteral("click"), QStringLiteral("1")});
    uint32_t panel = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            panel = X11Prompt::ShownWindow(display, QStringLiteral("Select Color"));
            return panel != 0 && X11Prompt::ActiveWindow(display) == panel &&
                   X11Prompt::FocusWindow(display) == panel;
        },
        15))
        << "panel: " << panel << ", active: " << X11Prompt::ActiveWindow(display);
    EXPECT_NE(X11Prompt::ShownWindow(display, QStringLiteral("Quavrel")), 0u) << "the panel is not modeless";
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return X11Prompt::ShownWindow(display, QStringLiteral("Select Color")) == 0 &&
                   X11Prompt::ActiveWindow(display) == prompt && X11Prompt::FocusWindow(display) == prompt;
        },
        15))
        << "active: " << X11Prompt::ActiveWindow(display);
    const qsizetype endedAgain = X11Prompt::LogLinesWith(X11Prompt::kMacroEnded);
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return X11Prompt::LogLinesWith(X11Prompt::kMacroEnded) > endedAgain; }, 15));
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_TRUE(clientHasKeyboardAgain());

    EXPECT_TRUE(desktop.Engine().Quit());
}

// A title and a prompt of a million characters each: the window opens with them cut to what it
// shows while the engine keeps answering within half a second, and Escape closes it.
TEST(X11EnginePromptForUserInput, AMillionCharacterTitleAndPromptLeaveTheEngineAnswering)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    const QString written = QDir::temp().filePath(QStringLiteral("prompt-input.txt"));
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-prompt-input-macros.py"), {written});
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    TestSupport::EngineHealth health(desktop.Engine().Process());
    health.Probe();

    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F7")});
    uint32_t window = 0;
    ASSERT_TRUE(health.ProbeUntil(
        [&] { return (window = X11Prompt::ShownWindow(display, QStringLiteral("Quavrel"))) != 0; }, 30))
        << desktop.Describe(QStringLiteral("Quavrel"));
    // A screen reader reads the title and the prompt as cut: their first 2,000 characters.
    QStringList texts;
    EXPECT_TRUE(health.ProbeUntil(
        [&] {
            QList<std::pair<QString, XAXUIElement>> elements;
            TestSupport::WalkElements(XAXApplicationElement(desktop.Engine().Process().processId()), 0, elements);
            texts.clear();
            for (const auto& [title, element] : elements)
                for (const QString& text : {title, element.GetAttributeValueAsString(QStringLiteral("AXValue"))})
                    if (text.startsWith(QStringLiteral("Huge ")))
                        texts << text;
            return texts.size() >= 2;
        },
        30))
        << texts.size();
    for (const QString& text : texts)
        EXPECT_LE(text.size(), 2001) << text.left(40).toStdString();
    EXPECT_TRUE(health.Healthy());
    const qsizetype ended = X11Prompt::LogLinesWith(X11Prompt::kMacroEnded);
    ASSERT_NE(desktop.WaitForKeyboardIn(QStringLiteral("Quavrel"), true), 0u);
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::LogLinesWith(X11Prompt::kMacroEnded) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    accessibility.Stop();
}

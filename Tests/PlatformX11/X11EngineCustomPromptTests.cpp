// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key opens a Custom HTML
// Prompt (a page of the helper program), keys typed by xdotool fill its field and tick its box,
// Return submits, the macro writes the values to a file and the keyboard goes back to the client.
// A second hot key opens an asynchronous prompt, a third reads its title through Execute
// JavaScript in Custom Prompt. Everything is read as any other client reads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using TestSupport::RunMainLoopUntil;

TEST(X11EngineCustomPrompt, TypedFormIsSubmittedAndAnOpenPromptAnswersScripts)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = QDir::temp().filePath(QStringLiteral("custom-prompt.txt"));
    QFile::remove(written);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-custom-prompt-macros.py"), {written});
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_NE(desktop.WaitForKeyboardIn(QStringLiteral("Custom Form"), true), 0u)
        << "active: " << X11Prompt::ActiveWindow(display) << " focus: " << X11Prompt::FocusWindow(display)
        << " shown: " << X11Prompt::ShownWindow(display, QStringLiteral("Custom Form")) << "\n"
        << X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                           {QStringLiteral("-root"), QStringLiteral("-tree")})
               .toStdString()
        << "\n"
        << TestSupport::LogLines().join('\n').toStdString();
    // The field has the keyboard (autofocus); Tab goes to the box, back again to submit.
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("hello there")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("space")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("shift+Tab")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return X11Prompt::LogLinesWith(QStringLiteral("Log: Custom prompt written")) == 1; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.read(4096)), QStringLiteral("CP Text=hello there\n"
                                                                 "CP Box=1\n"
                                                                 "Button=Done\n"));
    file.close();
    EXPECT_TRUE(desktop.WaitForKeyboardBack(QStringLiteral("Custom Form")));

    // An asynchronous prompt stays open while its macro ends; another macro's script reads it.
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F7")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return X11Prompt::LogLinesWith(QStringLiteral("Log: Side prompt opened")) == 1 &&
                   X11Prompt::ShownWindow(display, QStringLiteral("Side Panel")) != 0;
        },
        20))
        << TestSupport::LogLines().join('\n').toStdString();
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F8")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return X11Prompt::LogLinesWith(QStringLiteral("Log: Custom prompt title Side Panel")) == 1; },
        15))
        << TestSupport::LogLines().join('\n').toStdString();

    EXPECT_TRUE(desktop.Engine().Quit());
}

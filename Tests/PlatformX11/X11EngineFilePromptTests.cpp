// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the file
// panel with the keyboard on a fixture folder; xdotool types two names into its name field and
// presses Return, and the variable, read over the bus, holds both paths; the keyboard goes
// back. Escape in the panel fails the action with its text. Prompt With List's window takes the
// keyboard the same way: typing part of a line and Return puts that line in the variable, Escape
// fails the action.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>

#include "Engine/QVEngineBusService.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{

std::optional<QVariant> VariableInX11FilePrompt(const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                       QStringLiteral("GetVariable"));
    call << QVariantMap{{kBusDirectKey, name}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 20))
        return std::nullopt;
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

} // namespace

TEST(X11EngineFilePrompt, FilesChosenInThePanelReachTheVariableAndEscapeFails)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString folder = QDir::temp().filePath(QStringLiteral("Inputs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"first.txt", "second.txt", "third.txt"})
        ASSERT_TRUE(TestSupport::WriteFile(folder + u'/' + QString::fromLatin1(name), "x"));
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-file-prompt-macros.py"), {folder});
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    // The panel shows over the window the user is in, with the keyboard.
    const QString title = QStringLiteral("Pick the inputs");
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(desktop.WaitForKeyboardIn(title), 0u) << desktop.Describe(title);

    // Two names in quotes in the name field, which has the keyboard, then Return.
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                 QStringLiteral("\"first.txt\" \"third.txt\"")});
    X11Prompt::Key(display, QStringLiteral("Return"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Files chosen")));
    const std::optional<QVariant> chosen = VariableInX11FilePrompt(QStringLiteral("Chosen"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->toString(),
              folder + QStringLiteral("/first.txt\n") + folder + QStringLiteral("/third.txt\n"));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(title));

    // Escape cancels: the action fails with its text and the macro stops before its log.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(desktop.WaitForKeyboardIn(title), 0u) << desktop.Describe(title);
    const qsizetype ended = X11Prompt::LogLinesWith(X11Prompt::kMacroEnded);
    X11Prompt::Key(display, QStringLiteral("Escape"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("No file or folder selected")));
    ASSERT_TRUE(X11Prompt::Logged(X11Prompt::kMacroEnded, ended + 1));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Files chosen")), 1);
    // The panel gives the keyboard back as it goes; a list shown before that would lose it.
    EXPECT_TRUE(desktop.WaitForKeyboardBack(title));

    // The list shows with the keyboard; the line found by typing is the answer.
    const QString list = QStringLiteral("Prompt With List");
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_NE(desktop.WaitForKeyboardIn(list, true), 0u) << desktop.Describe(list);
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("ma")});
    X11Prompt::Key(display, QStringLiteral("Return"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Listed")));
    EXPECT_EQ(VariableInX11FilePrompt(QStringLiteral("Line")).value_or(QVariant()).toString(), QStringLiteral("Mail"));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(list));

    // The list offers the last search again: Escape empties the field, a second one closes
    // the list without an answer, which fails the action.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_NE(desktop.WaitForKeyboardIn(list, true), 0u) << desktop.Describe(list);
    X11Prompt::Key(display, QStringLiteral("Escape"));
    X11Prompt::Key(display, QStringLiteral("Escape"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Prompt With List returned without an answer")));
    ASSERT_TRUE(X11Prompt::Logged(X11Prompt::kMacroEnded, ended + 3));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Listed")), 1);
    EXPECT_TRUE(desktop.WaitForKeyboardBack(list));

    EXPECT_TRUE(desktop.Engine().Quit());
}

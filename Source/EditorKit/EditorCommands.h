// The commands of the main menu that other parts of the editor carry out (a tool window, the
// front window's import, sharing, the insert menus): what each does, whether it can now and
// whether its item is marked, by the action the menu item sends. The shell's menu runs and
// validates them; the command of an action that nothing has installed is disabled, and the
// parts below the shell install theirs here without knowing it. Main thread only.
#pragma once

#include <functional>

#include <QByteArray>

class QVMenuItem;

class EditorCommands
{
public:
    struct Command
    {
        std::function<void(QVMenuItem* sender)> perform;
        std::function<bool(QVMenuItem* item)> enabled; // none: always
        std::function<bool()> checked;                 // none: never marked
    };
    // Installs the command of `action`; one without `perform` removes what was installed.
    static void Set(const QByteArray& action, Command command);
    // The command installed for `action`; null when there is none.
    static const Command* Find(const QByteArray& action);
};

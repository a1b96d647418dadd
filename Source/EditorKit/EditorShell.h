// The editor's shell as the floors below it reach it: the application delegate implements it
// and names itself here for as long as it lives, so a field or a window asks it for the main
// menus or whether the engine runs without knowing the shell's class. Main thread only.
#pragma once

class QMenuBar;
class QString;
class QVMenu;
class QVWindow;

class EditorShell
{
public:
    // The shell; null before the application delegate is made and after it has gone.
    static EditorShell* Get();
    static void Set(EditorShell* shell);

    // A running application is the engine (by its bundle identifier).
    virtual bool isEngineRunning() const = 0;
    // The main menu of that id, built once; null without a GUI application.
    virtual QVMenu* mainMenuNamed(const QString& id) = 0;
    // A menu bar with the main menus, for an editor window (this platform has no global one).
    virtual QMenuBar* newMenuBar() = 0;
    // The editor's windows and panels that hand the key status to one another on a click.
    virtual void addIntegratedWindow(QVWindow* window) = 0;
    // Makes `window` key when it is not and one of the registered windows is.
    virtual void checkAndMakeKeyWindow(QVWindow* window) = 0;

protected:
    ~EditorShell() = default;
};

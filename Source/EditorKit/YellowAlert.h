// The editor's yellow banner across the top of the frontmost editor window: warnings the user
// should notice without being interrupted (a missing permission, a failed write, an internal
// error). Each code shows at most once per run unless the caller asks again; the code "always"
// never counts as seen. At most one banner shows at a time. Main thread only.
#pragma once

#include <functional>

#include <QString>

class QVWindow;
class YellowAlertController;

class YellowAlert
{
public:
    // The caller's kind of banner; it changes nothing in how the banner looks or behaves.
    enum ButtonKind : int
    {
        kNone = 0,
        kAccessibility = 1,
        kSecureInput = 2,
        kScreenRecording = 3,
        kTranslocation = 4,
    };

    // Shows a banner. No button text means no action button; a button text comes with the block
    // its button runs.
    static void DisplayAlert(const QString& code, bool evenIfSeen, const QString& text, const QString& helpURL,
                             int buttonKind, const QString& buttonTitle, std::function<void()> block);
    static void DisplayAlert(const QString& code, bool evenIfSeen, const QString& text, const QString& helpURL,
                             const QString& buttonTitle, std::function<void()> block);
    static bool Seen(const QString& code);
    // Removes the showing banner when its code is `code`.
    static void CancelAlert(const QString& code);
    // An editor window became key: the banner follows into the frontmost editor window, or goes
    // when its own window is gone or hidden.
    static void EditorWindowActivated();
    // The banner showing now; null when none.
    static YellowAlertController* Current();
    // The frontmost editor window, which banners go into: by default the macros window.
    static QVWindow* FrontmostEditorWindow();
    static void SetFrontmostEditorWindowHook(std::function<QVWindow*()> hook);

    // The showing banner's button, as a click runs it; false when no banner with a button shows
    // under `code`.
    static bool PressButton(const QString& code);
    // Forgets the seen codes and removes the banner (tests).
    static void ResetForTesting();

private:
    friend class ::YellowAlertController;
    // The current banner has ended.
    static void Forget();
};

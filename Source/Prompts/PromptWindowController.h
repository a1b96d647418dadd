// What the windows an action waits on share (alerts, Prompt for User Input, Prompt for Snippet):
// the window kept alive while it shows, and one close that ends it, by the user or by the action.
#pragma once

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowController.h"

class PromptWindowController : public QVWindowController
{
public:
    bool IsComplete() const { return mClosed; }
    // Closes the window unless it has closed.
    void Kill();
    void ActionDestroyed() { Kill(); }

protected:
    // Whether the application in front before the window comes back when it closes.
    enum class FrontOnClose
    {
        GiveBack,
        Leave,
    };
    PromptWindowController(const QVPreferences::PreferenceID& location, FrontOnClose front)
        : mLocation(location), mFront(front)
    {
    }
    ~PromptWindowController() override;

    // The window is closing: the prompt hands its outcome over, then calls EndWindow.
    virtual void WindowWillClose() = 0;
    // Keeps the window's place, gives the front back (as asked) and lets the controller go: the
    // live set keeps a shown window; one closed before it showed goes by itself.
    void EndWindow();

    bool mClosed = false;
    bool mShown = false;

private:
    QVPreferences::PreferenceID mLocation;
    FrontOnClose mFront;
};

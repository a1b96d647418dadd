// What the prompts that wait for the user share (Prompt for User Input, Prompt for Snippet): the
// window kept alive while it shows, and one close that ends it, by the user or by the action.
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
    explicit PromptWindowController(const QVPreferences::PreferenceID& location) : mLocation(location) {}
    ~PromptWindowController() override;

    // The window is closing: the prompt hands its outcome over, then calls EndWindow.
    virtual void WindowWillClose() = 0;
    // Keeps the window's place, gives the front back and lets the controller go: the live set
    // keeps a shown prompt; one closed before it showed goes by itself.
    void EndWindow();

    bool mClosed = false;
    bool mShown = false;
    bool mCancel = false;
    QString mResultButton;

private:
    QVPreferences::PreferenceID mLocation;
};

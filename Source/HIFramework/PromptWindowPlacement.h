// A prompt window as Set Next Engine Window places it: frames top-down and global, as the
// placement's calculations see windows.
#pragma once

#include <QPointer>

#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "HIFramework/QVWindow.h"

class PromptWindowPlacement final : public EngineWindowPlacementTarget
{
public:
    PromptWindowPlacement(QVWindow* window, bool resizable) : mWindow(window), mResizable(resizable) {}

    QRectF Frame() const override { return mWindow ? QRectF(QVWindow::QtRectFromScreen(mWindow->frame())) : QRectF(); }
    bool IsResizable() const override { return mResizable; }
    QSizeF MinimumSize() const override { return mWindow ? QSizeF(mWindow->minimumSize()) : QSizeF(); }
    void SetFrame(const QRectF& frame) override
    {
        if (mWindow)
            mWindow->setFrame(QVWindow::ScreenRectFromQt(frame.toRect()));
    }

private:
    QPointer<QVWindow> mWindow;
    bool mResizable;
};

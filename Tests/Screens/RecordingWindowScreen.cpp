// The recording window as it opens with a count-down, so it can be looked at as a user sees it.
#include "HIFramework/QVERecordingWindow.h"
#include "HIFramework/QVWindow.h"
#include "ScreenRegistry.h"

QV_REGISTER_SCREEN(RecordingWindow, "Recording")
{
    auto controller = QVERecordingWindow::Create();
    auto* onScreen = dynamic_cast<QVERecordingWindow*>(controller.get());
    if (!onScreen || !onScreen->window())
        return std::make_unique<QWidget>();
    onScreen->showRecordingWindow(true);
    std::unique_ptr<QWidget> window(onScreen->window());
    onScreen->setWindow(nullptr);
    // The window keeps what it shows; the count-down stops with its controller.
    controller.reset();
    return window;
}

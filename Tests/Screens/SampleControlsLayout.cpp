// The sample layout's window, built by the loader as its window controller would build it, so
// the controls can be looked at as a user sees them.
#include <gtest/gtest.h>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "ScreenRegistry.h"

QV_REGISTER_SCREEN(SampleControls, "SampleControls")
{
    QVWindowController controller;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("SampleControls"), &controller) || !controller.window())
        return std::make_unique<QWidget>();
    std::unique_ptr<QWidget> window(controller.window());
    controller.setWindow(nullptr);
    return window;
}

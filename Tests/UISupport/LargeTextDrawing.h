// Large text drawn as the interface tests draw it: the panel for a text built from its layout and
// shown, handed to `draw` while it shows, then closed (and, on the interface tests' test clock,
// run out so that no panel stays behind for the next window). Shared by the Screens drawing and
// the large-text drawing program that the engine's real run compares its capture with.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "Platform/Clock.h"
#include "Prompts/DisplayLargeTextController.h"
#include "TestSupport.h"

namespace TestSupport
{
template <typename Draw> auto WithLargeText(const QString& text, Draw draw)
{
    const auto clock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
    QVResult<DisplayLargeTextController*> shown = DisplayLargeTextController::showLargeText(text, 5);
    QPointer<DisplayLargeTextController> panel(shown ? *shown : nullptr);
    auto drawn = draw(panel.data());
    if (panel)
        panel->Kill();
    for (int step = 0; step < 100 && panel && clock; ++step)
    {
        clock->Advance(0.05);
        RunMainLoopUntil([&] { return panel.isNull(); }, 0.05);
    }
    return drawn;
}

// The panel's picture composed over black, as an X server without a compositing manager shows
// a translucent window; null without a panel.
QImage LargeTextOverBlack(DisplayLargeTextController* panel);
// Any window's picture composed over black in the same way; null without a window.
QImage OverBlack(QWidget* window);
} // namespace TestSupport

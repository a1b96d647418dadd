#include "HIFramework/HiliteController.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "HIFramework/FloatingOverlayWindow.h"
#include "HIFramework/HiliteView.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A miscalculated place must not make a giant window: at most four times the largest screen.
QRectF ClampToScreens(const QRectF& frame)
{
    double largestWidth = 1920, largestHeight = 1080;
    for (QScreen* screen : QGuiApplication::screens())
    {
        largestWidth = std::max(largestWidth, double(screen->geometry().width()));
        largestHeight = std::max(largestHeight, double(screen->geometry().height()));
    }
    QRectF clamped = frame.normalized();
    clamped.setWidth(std::min(clamped.width(), 4 * largestWidth));
    clamped.setHeight(std::min(clamped.height(), 4 * largestHeight));
    return clamped;
}
} // namespace

std::unique_ptr<HHiliteController> HiliteController::StartHilite(HHiliteStyle style, const QRectF& frame,
                                                           double displayTime, bool animate)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    std::unique_ptr<HiliteController> controller = newHiliteController();
    controller->setStyle(StyleNumber(style));
    controller->setFrame(frame);
    controller->setDisplayTime(displayTime);
    controller->setAnimate(animate);
    controller->Start();
    return controller;
}

std::unique_ptr<HiliteController> HiliteController::newHiliteController()
{
    return std::unique_ptr<HiliteController>(new HiliteController());
}

int HiliteController::StyleNumber(HHiliteStyle style)
{
    switch (style)
    {
    case HHiliteStyle::Rectangle:
        return 0;
    case HHiliteStyle::Oval:
        return 1;
    case HHiliteStyle::Target:
        return 2;
    }
    return 2;
}

HiliteController::HiliteController()
{
    i_self = std::shared_ptr<HiliteController>(this, [](HiliteController*) {});
    auto* window = new FloatingOverlayWindow();
    auto* view = new HiliteView(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    i_window = window;
    i_view = view;
    i_update = Platform::Clock::Get().CreateMainTimer([this] { updateRing(); });
}

HiliteController::~HiliteController()
{
    i_self.reset();
    ClearTimer();
    delete i_window;
}

FloatingOverlayWindow* HiliteController::Window() const
{
    return i_window;
}

HiliteView* HiliteController::View() const
{
    return i_view;
}

int HiliteController::style() const
{
    return i_view ? i_view->style() : 2;
}

void HiliteController::setStyle(int style)
{
    if (i_view)
        i_view->setStyle(style);
}

void HiliteController::setDisplayTime(double seconds)
{
    i_displayTime = std::max(0.0, seconds);
}

void HiliteController::setFrame(const QRectF& frame)
{
    if (!i_window || !i_view)
        return;
    const double padding = i_view->padding();
    const QRectF place = ClampToScreens(frame).adjusted(-padding, -padding, padding, padding);
    i_window->setGeometry(place.toAlignedRect());
    i_view->update();
}

void HiliteController::Start()
{
    if (i_done || !i_window)
        return;
    i_basetime = Platform::Clock::Get().EventTime();
    i_view->setRing(i_animate ? 0 : 1);
    StartTimer();
    i_window->show();
}

double HiliteController::completionTime() const
{
    return (i_animate ? kTraceSeconds : 0) + i_displayTime + kFadeSeconds;
}

bool HiliteController::TimerRunning() const
{
    return i_update && i_update->IsArmed();
}

void HiliteController::Close()
{
    i_done = true;
    ClearTimer();
    PerformCoalesced::Cancel(i_self, QStringLiteral("FadeRing"));
    if (i_view)
        i_view->setRing(-1);
    delete i_window;
    i_window = nullptr;
    i_view = nullptr;
}

void HiliteController::StartTimer()
{
    if (i_update && !i_update->IsArmed())
        i_update->Arm(kStep, kStep);
}

void HiliteController::ClearTimer()
{
    if (i_update)
        i_update->Disarm();
}

void HiliteController::startFading()
{
    if (i_done)
        return;
    i_fading = true;
    i_basetime = Platform::Clock::Get().EventTime();
    StartTimer();
}

void HiliteController::updateRing()
{
    if (i_done || !i_view || !i_window)
    {
        Close();
        return;
    }
    const double now = Platform::Clock::Get().EventTime();
    if (!i_fading)
    {
        double progress = (now - i_basetime) / kTraceSeconds;
        if (progress > 1 || !i_animate)
        {
            ClearTimer();
            // Nothing moves while the whole figure shows: no timer runs until the fade.
            PerformCoalesced::Perform<HiliteController>(
                i_self, QStringLiteral("FadeRing"), i_displayTime,
                [](const std::shared_ptr<HiliteController>& controller) { controller->startFading(); });
            progress = 1;
        }
        i_view->setRing(progress);
        return;
    }
    const double f = std::min((now - i_basetime) / kFadeSeconds, 1.0);
    i_window->setWindowOpacity(1 - f);
    if (f >= 1)
    {
        ClearTimer();
        Close();
    }
}

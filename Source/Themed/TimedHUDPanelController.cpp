#include "Themed/TimedHUDPanelController.h"

#include <algorithm>

#include <QEvent>

#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "HIFramework/EngineWindowKind.h"
#include "Themed/HUDDrawing.h"

TimedHUDPanelController::~TimedHUDPanelController()
{
    if (mCloseAfter)
        Platform::Clock::Get().Cancel(mCloseAfter);
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

QVColor TimedHUDPanelController::PreferenceColour(const QVPreferences::RGBAColor& colour)
{
    const auto component = [](uint16_t value) { return std::min<int>(value, 255); };
    return QVColor(QColor(component(colour.red), component(colour.green), component(colour.blue),
                          component(colour.alpha)));
}

HUDPanel* TimedHUDPanelController::hudPanel() const
{
    return qobject_cast<HUDPanel*>(window());
}

void TimedHUDPanelController::AttachPanel(const QVColor& background)
{
    HUDPanel* shown = hudPanel();
    i_drawing = std::make_shared<HUDDrawing>(background);
    shown->setController(this, this);
    i_background->setController(this, this);
    // The panel woke before its controller was known.
    if (EngineWindowKind::TranslucencyShows())
    {
        shown->setAttribute(Qt::WA_TranslucentBackground);
        shown->setAutoFillBackground(false);
        return;
    }
    // Drawn as such a desktop would show it translucent: over black, corners included.
    shown->setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::Window, Qt::black);
    shown->setPalette(palette);
    shown->setAutoFillBackground(true);
}

void TimedHUDPanelController::ShowFor(double period, double fadeOutPeriod)
{
    HUDPanel* shown = hudPanel();
    shown->setCloseOnResignKey(false);
    shown->setLevel(EngineWindowKind::kHeadsUpWindowLevel);
    shown->installEventFilter(this);
    shown->makeKeyAndOrderFront(nullptr);
    shown->setFadeOutPeriod(fadeOutPeriod);
    QPointer<HUDPanel> panel(shown);
    mCloseAfter = Platform::Clock::Get().After(std::max(0.0, period), [this, panel] {
        mCloseAfter = 0;
        if (panel)
            panel->CloseWindow();
    });
    qvr::addWindowController(this);
}

bool TimedHUDPanelController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void TimedHUDPanelController::windowWillClose()
{
    if (i_closed)
        return;
    i_closed = true;
    if (mCloseAfter)
    {
        Platform::Clock::Get().Cancel(mCloseAfter);
        mCloseAfter = 0;
    }
    if (HUDPanel* shown = hudPanel())
        shown->setController(nullptr, nullptr);
    if (i_background)
        i_background->setController(nullptr, nullptr);
    qvr::removeWindowController(this);
}

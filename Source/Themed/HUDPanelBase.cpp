#include "Themed/HUDPanelBase.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>

#include "HIFramework/EngineWindowHandling.h"
#include "Platform/Clock.h"
#include "HIFramework/EngineWindowKind.h"
#include "Themed/HUDPanelController.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kFadeTick = 0.005;
constexpr double kCloseNowDelay = 0.0001;
} // namespace

HUDPanelBase::HUDPanelBase(const QRectF& frame, QWidget* parent) : QVWindow(frame, parent)
{
    connect(this, &QVWindow::didResignKey, this, &HUDPanelBase::ResignKeyWindow);
}

HUDPanelBase::~HUDPanelBase() = default;

HUDPanelController* HUDPanelBase::controller() const
{
    return mControllerOwner ? mController : nullptr;
}

void HUDPanelBase::setController(HUDPanelController* controller, QObject* owner)
{
    mController = controller;
    mControllerOwner = owner;
}

bool HUDPanelBase::ForceKey() const
{
    HUDPanelController* hud = controller();
    return hud && hud->ForceKey().value_or(false);
}

bool HUDPanelBase::TransparentWindow() const
{
    HUDPanelController* hud = controller();
    return hud && hud->TransparentWindow().value_or(false);
}

void HUDPanelBase::awakeFromNib()
{
    if (TransparentWindow())
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
    }
    setLevel(EngineWindowKind::kFloatingWindowLevel);
}

void HUDPanelBase::setLevel(int level)
{
    mLevel = level;
    const bool shown = isVisible();
    EngineWindowKind::SetFloatingPanel(this, level, ForceKey(), IsFramed());
    if (shown)
        EngineWindowKind::OrderFront(this);
}

void HUDPanelBase::SetDrawnTranslucent(bool translucent)
{
    const bool changes = testAttribute(Qt::WA_TranslucentBackground) != translucent;
    // A shown window keeps the depth it was made with until it is hidden.
    if (changes && isVisible())
        return;
    if (changes && testAttribute(Qt::WA_WState_Created))
        destroy();
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (translucent)
    {
        setAutoFillBackground(false);
        return;
    }
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

void HUDPanelBase::makeKeyAndOrderFront(QObject*)
{
    if (ForceKey())
    {
        // Brings the engine forward over the program in front, shows and makes the panel key,
        // and lists it, so that the program in front gets the keyboard back when it goes.
        EngineWindowHandling::ActivateAndMakeKey(this);
        return;
    }
    EngineWindowKind::OrderFront(this);
}

void HUDPanelBase::ResignKeyWindow()
{
    if (mCloseOnResignKey && !mClosing && !mKeyboardGrabbed)
        CloseWindowNow();
}

void HUDPanelBase::StartClosingWindow()
{
    mClosing = true;
    mStartClosingAt = Platform::Clock::Get().AbsoluteTime();
}

bool HUDPanelBase::SetCloseFade()
{
    QVAssertText(mStartClosingAt > 0, "mStartClosingAt > 0");
    const double elapsed = Platform::Clock::Get().AbsoluteTime() - mStartClosingAt;
    const double alpha = std::max(0.0, 1 - elapsed / mFadeOutPeriod);
    setWindowOpacity(alpha);
    return alpha <= 0;
}

void HUDPanelBase::CloseWindow()
{
    mClosing = true;
    if (mStartClosingAt < 1)
    {
        makeFirstResponder(nullptr);
        mStartClosingAt = Platform::Clock::Get().AbsoluteTime();
    }
    QPointer<HUDPanelBase> panel(this);
    mFadeOutTimer = Platform::Clock::Get().CreateMainTimer([panel] {
        if (panel)
            panel->FadeOut();
    });
    mFadeOutTimer->Arm(kFadeTick, kFadeTick);
}

void HUDPanelBase::FadeOut()
{
    if (!SetCloseFade())
        return;
    StopFadeTimer();
    close();
}

void HUDPanelBase::StopFadeTimer()
{
    if (!mFadeOutTimer)
        return;
    mFadeOutTimer->Disarm();
    // The timer may be the caller: it goes once its callback has returned.
    Platform::Clock::Get().After(0, [timer = std::shared_ptr<Platform::ClockTimer>(std::move(mFadeOutTimer))] {});
}

void HUDPanelBase::CloseWindowNow()
{
    makeFirstResponder(nullptr);
    mClosing = true;
    QPointer<HUDPanelBase> panel(this);
    Platform::Clock::Get().After(kCloseNowDelay, [panel] {
        if (panel)
            panel->SafelyCloseWindowNow(nullptr);
    });
}

void HUDPanelBase::SafelyCloseWindowNow(QObject*)
{
    makeFirstResponder(nullptr);
    close();
}

void HUDPanelBase::close()
{
    StopFadeTimer();
    makeFirstResponder(nullptr);
    QVWindow::close();
}

void HUDPanelBase::keyPressEvent(QKeyEvent* event)
{
    if (HUDPanelController* hud = controller(); hud && hud->GotKeyDown(*event).value_or(false))
    {
        event->accept();
        return;
    }
    QVWindow::keyPressEvent(event);
}

void HUDPanelBase::closeEvent(QCloseEvent* event)
{
    StopFadeTimer();
    mClosing = true;
    QVWindow::closeEvent(event);
}

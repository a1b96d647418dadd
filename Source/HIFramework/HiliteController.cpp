#include "HIFramework/HiliteController.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "XCAF/XErrorHandler.h"

namespace
{
class HiliteWindow final : public QWidget
{
public:
    explicit HiliteWindow(HHiliteStyle style)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          mStyle(style)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // 0 to 1: how far the highlight has grown in.
    void SetGrowth(double growth)
    {
        mGrowth = growth;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF place = QRectF(rect()).adjusted(HiliteController::kPadding, HiliteController::kPadding,
                                                     -HiliteController::kPadding, -HiliteController::kPadding);
        // Growing in: from three times the size down to the place itself.
        const double scale = 1 + 2 * (1 - mGrowth);
        QRectF shape(0, 0, place.width() * scale, place.height() * scale);
        shape.moveCenter(place.center());
        QPen pen(QColor(230, 60, 40), 4);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (mStyle)
        {
        case HHiliteStyle::Rectangle:
            painter.drawRect(shape);
            break;
        case HHiliteStyle::Oval:
            painter.drawEllipse(shape);
            break;
        case HHiliteStyle::Target:
            painter.drawEllipse(shape);
            painter.drawEllipse(shape.adjusted(shape.width() / 4, shape.height() / 4, -shape.width() / 4,
                                               -shape.height() / 4));
            break;
        }
    }

private:
    HHiliteStyle mStyle;
    double mGrowth = 1;
};
} // namespace

std::unique_ptr<HHiliteController> HiliteController::Start(HHiliteStyle style, const QRectF& frame,
                                                           double displayTime, bool animate)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return std::unique_ptr<HHiliteController>(new HiliteController(style, frame, displayTime, animate));
}

HiliteController::HiliteController(HHiliteStyle style, const QRectF& frame, double displayTime, bool animate)
    : mStyle(style), mDisplayTime(std::max(0.0, displayTime)), mAnimate(animate)
{
    auto* window = new HiliteWindow(style);
    window->setGeometry(frame.toAlignedRect().adjusted(-kPadding, -kPadding, kPadding, kPadding));
    window->SetGrowth(animate ? 0 : 1);
    window->show();
    mWindow = window;
    mStart = Platform::Clock::Get().EventTime();
    mTimer = Platform::Clock::Get().CreateMainTimer([this] { Step(); });
    if (animate)
        mTimer->Arm(kStep, kStep);
    else
        mTimer->Arm(mDisplayTime, kStep);
}

HiliteController::~HiliteController()
{
    Close();
}

bool HiliteController::Displaying() const
{
    return !mClosed;
}

QWidget* HiliteController::Window() const
{
    return mWindow.data();
}

void HiliteController::Close()
{
    if (mTimer)
        mTimer->Disarm();
    delete mWindow.data();
    mClosed = true;
}

void HiliteController::Step()
{
    if (mClosed || !mWindow)
    {
        Close();
        return;
    }
    auto* window = static_cast<HiliteWindow*>(mWindow.data());
    const double grow = mAnimate ? kGrowSeconds : 0;
    const double elapsed = Platform::Clock::Get().EventTime() - mStart;
    if (elapsed < grow)
    {
        window->SetGrowth(std::clamp(elapsed / kGrowSeconds, 0.0, 1.0));
        return;
    }
    if (elapsed < grow + mDisplayTime)
    {
        // Nothing moves while it stays: wake again when the fade begins.
        window->SetGrowth(1);
        mTimer->Disarm();
        mTimer->Arm(grow + mDisplayTime - elapsed, kStep);
        return;
    }
    const double fading = elapsed - grow - mDisplayTime;
    if (fading < kFadeSeconds)
    {
        window->setWindowOpacity(1 - fading / kFadeSeconds);
        return;
    }
    Close();
}

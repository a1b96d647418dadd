#include "Prompts/QVPromptForRectController.h"

#include <utility>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "HIFramework/EngineWindowKind.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QPointer<QVPromptForRectController> gActivePicker;
// Bumped whenever a picker starts or ends, so that work queued by an ended one is dropped.
uint64_t gPickerGeneration = 0;
// Escape as the engine's hot keys name it.
constexpr uint32_t kEscapeKeyCode = 53;

xcb_connection_t* PickerConnection()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Active grabs of our own on the overlay, checked by their replies: Qt's grabs may go through
// input extension devices and say nothing of whether another client got in first.
bool GrabPointerFor(xcb_window_t window)
{
    xcb_connection_t* connection = PickerConnection();
    if (!connection)
        return false;
    const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_MOTION;
    auto* reply = xcb_grab_pointer_reply(connection,
                                         xcb_grab_pointer(connection, 0, window, mask, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                         nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

bool GrabKeyboardFor(xcb_window_t window)
{
    xcb_connection_t* connection = PickerConnection();
    if (!connection)
        return false;
    auto* reply = xcb_grab_keyboard_reply(connection,
                                          xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME,
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                          nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

void UngrabPointerAndKeyboard()
{
    if (xcb_connection_t* connection = PickerConnection())
    {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}

// The windowing system places screens from the root's corner; the rest of the system from the
// main screen's corner.
QPointF GlobalOrigin()
{
    QScreen* main = QGuiApplication::primaryScreen();
    return main ? QPointF(main->geometry().topLeft()) : QPointF();
}

QPointF RoundedDown(QPointF p)
{
    return QPointF(std::floor(p.x()), std::floor(p.y()));
}

class RectHandle final : public HPromptForRectController
{
public:
    explicit RectHandle(std::shared_ptr<QVPromptForRectController::Outcome> outcome) : mOutcome(std::move(outcome))
    {
    }
    bool IsComplete() override { return mOutcome->closed; }
    void ActionDestroyed() override
    {
        if (QVPromptForRectController* controller = mOutcome->controller)
            controller->ActionDestroyed();
    }
    bool Good() override { return mOutcome->good; }
    QRectF ResultRect() override { return mOutcome->resultRect; }

private:
    std::shared_ptr<QVPromptForRectController::Outcome> mOutcome;
};
} // namespace

QVPromptForRectWindow::QVPromptForRectWindow(QVPromptForRectController* controller, const QRect& screenFrame,
                                             const QImage& picture)
    : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      mController(controller), mScreenFrame(screenFrame), mPicture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // No picture means a compositing manager shows the live screen through a clear ARGB window.
    if (mPicture.isNull())
        setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);
    setGeometry(screenFrame);
}

void QVPromptForRectWindow::setSelectionScreenRect(const QRectF& rect)
{
    const QRectF selection = rect.normalized();
    if (selection == mSelection)
        return;
    // Only what the old and the new selection cover (with the outline's pixel) is drawn again:
    // a drag repaints a strip, not the whole screen's picture.
    QRect changed;
    for (const QRectF& drawn : {mSelection, selection})
        if (!drawn.isEmpty())
            changed |= drawn.translated(-mScreenFrame.topLeft()).toAlignedRect().adjusted(-2, -2, 2, 2);
    mSelection = selection;
    if (!changed.isEmpty())
        update(changed);
}

void QVPromptForRectWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!mPicture.isNull())
        painter.drawImage(rect(), mPicture);
    else
    {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (mSelection.isEmpty())
        return;
    const QRectF local = mSelection.translated(-mScreenFrame.topLeft());
    painter.fillRect(local, QColor(0, 0, 0, 26));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(local);
}

void QVPromptForRectWindow::mousePressEvent(QMouseEvent* event)
{
    if (mController && event->button() == Qt::LeftButton)
        mController->handleMouseDown(event->globalPosition());
}

void QVPromptForRectWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (mController)
        mController->handleMouseMoved(event->globalPosition());
}

void QVPromptForRectWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (mController && event->button() == Qt::LeftButton)
        mController->handleMouseUp(event->globalPosition());
}

void QVPromptForRectWindow::keyPressEvent(QKeyEvent* event)
{
    if (mController && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        mController->Kill();
}

QVPromptForRectController::QVPromptForRectController(bool wantRect)
    : mWantRect(wantRect), mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

QVPromptForRectController::~QVPromptForRectController()
{
    Kill();
}

QVPromptForRectController* QVPromptForRectController::active()
{
    return gActivePicker;
}

QVPromptForRectController* QVPromptForRectController::newPromptForRect(bool wantRect)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (QVPromptForRectController* previous = gActivePicker)
        previous->Kill();
    auto* controller = new QVPromptForRectController(wantRect);
    controller->Setup();
    return controller;
}

QVPromptForRectController* QVPromptForRectController::newPromptForRect(bool wantRect, Report report)
{
    QVPromptForRectController* controller = newPromptForRect(wantRect);
    if (controller)
        controller->mReport = std::move(report);
    return controller;
}

void QVPromptForRectController::Setup()
{
    ++gPickerGeneration;
    gActivePicker = this;
    if (THotKeyTriggerManager* hotKeys = THotKeyTriggerManager::GetManager())
    {
        mHotKeyToken = hotKeys->TempDisableMatchingHotKeys(0, kEscapeKeyCode);
        mHotKeysDisabled = true;
    }
    // One overlay per distinct screen frame; screens that share a frame share it.
    std::vector<QRect> frames;
    const bool composited = mComposited = EngineWindowKind::CompositingManagerRuns();
    for (QScreen* screen : QGuiApplication::screens())
    {
        const QRect frame = screen->geometry();
        if (std::find(frames.begin(), frames.end(), frame) != frames.end())
            continue;
        frames.push_back(frame);
        const QImage picture = composited ? QImage() : screen->grabWindow(0).toImage();
        auto* overlay = new QVPromptForRectWindow(this, frame, picture);
        mWindows.emplace_back(overlay);
        overlay->show();
        overlay->raise();
    }
    if (mWindows.empty())
    {
        QVLog("always", "The screen rectangle picker has no screen to cover");
        return;
    }
    QVPromptForRectWindow* first = mWindows.front();
    first->activateWindow();
    setInitialCursor();
    TakeGrabs();
    if (mPointerGrabbed && mKeyboardGrabbed)
    {
        ReportGrabs();
        return;
    }
    // Another client may hold a grab for a moment (a key still down, a menu closing): try again
    // on 1 ms passes, 50 at most, before settling for what the picker has.
    mGrabTimer = Platform::Clock::Get().CreateMainTimer(
        [this]
        {
            TakeGrabs();
            if ((mPointerGrabbed && mKeyboardGrabbed) || ++mGrabPasses >= 50 || mClosed)
            {
                mGrabTimer->Disarm();
                ReportGrabs();
            }
        });
    mGrabTimer->Arm(0.001, 0.001);
}

void QVPromptForRectController::TakeGrabs()
{
    if (mClosed || mWindows.empty() || !mWindows.front())
        return;
    const xcb_window_t window = xcb_window_t(mWindows.front()->winId());
    if (!mPointerGrabbed)
        mPointerGrabbed = GrabPointerFor(window);
    if (!mKeyboardGrabbed)
        mKeyboardGrabbed = GrabKeyboardFor(window);
}

void QVPromptForRectController::ReportGrabs()
{
    QVLog("PromptForRect", "Picker started over %d screens, pointer %@, keyboard %@, composited %@",
          int(mWindows.size()), mPointerGrabbed, mKeyboardGrabbed, mComposited);
    if (!mPointerGrabbed)
        QVLog("always", "The screen rectangle picker could not take the pointer: another program holds it");
    if (!mKeyboardGrabbed)
        QVLog("always",
              "The screen rectangle picker could not take the keyboard: another program holds it, so only a "
              "click or the time-out ends it");
}

void QVPromptForRectController::setInitialCursor()
{
    // Until the pointer moves, the picture under it follows the pointer's present position on
    // 1 ms passes; after 50 of them the cursor is shown even though nothing has moved, so a
    // user who keeps the mouse still still sees where the pick would land.
    ++mNotMoveCount;
    if (mNotMoveCount >= 50)
        mCursorHidden = false;
    Update(QCursor::pos());
    if (mMoved || mClosed || mNotMoveCount >= 50)
    {
        if (mInitialCursorTimer)
            mInitialCursorTimer->Disarm();
        return;
    }
    if (!mInitialCursorTimer)
    {
        mInitialCursorTimer = Platform::Clock::Get().CreateMainTimer([this] { setInitialCursor(); });
        mInitialCursorTimer->Arm(0.001, 0.001);
    }
}

void QVPromptForRectController::ApplyCursor(const QCursor& cursor)
{
    const QCursor shown = mCursorHidden ? QCursor(Qt::BlankCursor) : cursor;
    for (const QPointer<QVPromptForRectWindow>& window : mWindows)
        if (window)
            window->setCursor(shown);
}

void QVPromptForRectController::Update(QPointF p)
{
    const uint64_t generation = gPickerGeneration;
    QPointer<QVPromptForRectController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, generation, p]
        {
            if (!self || generation != gPickerGeneration || gActivePicker != self || self->mClosed)
                return;
            if (!self->mCurrentScreenRect.contains(p))
                for (QScreen* screen : QGuiApplication::screens())
                    if (QRectF(screen->geometry()).contains(p))
                    {
                        self->mCurrentScreenRect = screen->geometry();
                        break;
                    }
            double a = p.x() - GlobalOrigin().x();
            double b = p.y() - GlobalOrigin().y();
            if (self->mGotMouseDown && self->mWantRect)
            {
                self->mResultRect.setSize(QSizeF(p.x() - self->mResultRect.x(), p.y() - self->mResultRect.y()));
                for (const QPointer<QVPromptForRectWindow>& window : self->mWindows)
                    if (window)
                        window->setSelectionScreenRect(self->mResultRect);
                a = std::abs(self->mResultRect.width());
                b = std::abs(self->mResultRect.height());
            }
            else if (self->mGotMouseDown)
                self->mResultRect = QRectF(p, QSizeF(0, 0));
            const QCursor cursor(QPixmap::fromImage(CursorImage(std::llround(a), std::llround(b), p,
                                                                self->mCurrentScreenRect)),
                                 32, 32);
            self->ApplyCursor(cursor);
        },
        Qt::QueuedConnection);
}

QString QVPromptForRectController::CursorNumber(long long value)
{
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const long long magnitude = value < 0 ? -value : value;
    if (magnitude >= 1000)
        return QVFormat("%@%lld,%03d", sign, magnitude / 1000, int(magnitude % 1000));
    return QVFormat("%@%lld", sign, magnitude);
}

QImage QVPromptForRectController::CursorImage(long long a, long long b, QPointF p, const QRectF& screen)
{
    constexpr double w = 64;
    constexpr double h = 64;
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(8 * w / 16, 5 * h / 16), QPointF(8 * w / 16, 11 * h / 16));
    painter.drawLine(QPointF(5 * w / 16, 8 * h / 16), QPointF(11 * w / 16, 8 * h / 16));
    painter.drawEllipse(QRectF(6.5 * w / 16, 6.5 * h / 16, 3 * w / 16, 3 * h / 16));
    const QString text = CursorNumber(a) + QChar('\n') + CursorNumber(b);
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    const bool left = p.x() > screen.right() - 32;
    const bool above = p.y() > screen.bottom() - 32;
    const int align = (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    const QRectF measured = painter.boundingRect(QRectF(0, 0, 32, 32), align, text);
    const double x = left ? -6 : w / 2 + 6;
    const double y = above ? h / 2 - measured.height() : h / 2;
    const QRectF box(x, y, 32, 32);
    // A white shadow keeps the black numbers readable over anything.
    painter.setPen(Qt::white);
    painter.drawText(box.translated(1, 1), align, text);
    painter.setPen(Qt::black);
    painter.drawText(box, align, text);
    return image;
}

void QVPromptForRectController::NoteMoved()
{
    mMoved = true;
    mCursorHidden = false;
}

void QVPromptForRectController::handleMouseMoved(QPointF p)
{
    NoteMoved();
    Update(RoundedDown(p));
}

void QVPromptForRectController::handleMouseDown(QPointF p)
{
    NoteMoved();
    p = RoundedDown(p);
    mResultRect = QRectF(p, QSizeF(0, 0));
    mGotMouseDown = true;
    Update(p);
}

void QVPromptForRectController::handleMouseUp(QPointF p)
{
    if (mClosed)
        return;
    NoteMoved();
    p = RoundedDown(p);
    if (mWantRect)
    {
        if (!mGotMouseDown)
            mResultRect = QRectF(p, QSizeF(0, 0));
        mResultRect.setSize(QSizeF(p.x() - mResultRect.x(), p.y() - mResultRect.y()));
    }
    else
        mResultRect = QRectF(p, QSizeF(0, 0));
    mGood = true;
    Kill();
}

void QVPromptForRectController::Kill()
{
    if (mClosed)
        return;
    mClosed = true;
    if (mGrabTimer)
        mGrabTimer->Disarm();
    if (mInitialCursorTimer)
        mInitialCursorTimer->Disarm();
    // The grabs go first, so that nothing after this can leave them held.
    if (mPointerGrabbed || mKeyboardGrabbed)
        UngrabPointerAndKeyboard();
    mPointerGrabbed = false;
    mKeyboardGrabbed = false;
    if (mHotKeysDisabled)
    {
        if (THotKeyTriggerManager* hotKeys = THotKeyTriggerManager::GetManager())
            hotKeys->ThreadSafeTempReenableMatchingHotKeysAfter(mHotKeyToken, 0);
        mHotKeysDisabled = false;
    }
    ++gPickerGeneration;
    for (const QPointer<QVPromptForRectWindow>& window : mWindows)
        if (window)
            window->close();
    mWindows.clear();
    if (gActivePicker == this)
        gActivePicker = nullptr;
    mOutcome->closed = true;
    mOutcome->good = mGood;
    mOutcome->resultRect = mResultRect.translated(-GlobalOrigin());
    // Taken out first: the report may start a newer picker, which ends this one again.
    if (Report report = std::exchange(mReport, nullptr))
        report(mOutcome->good, mOutcome->resultRect);
}

std::unique_ptr<HPromptForRectController> QVPromptForRectController::NewHandle()
{
    return std::make_unique<RectHandle>(mOutcome);
}

#include "HIFramework/QVERecordingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

#include "Defines/SoundEffects.h"
#include "HIFramework/BasicColorView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Space between the window and the screen's top-right corner.
constexpr double kMargin = 20;
} // namespace

QVERecordingWindow::QVERecordingWindow() = default;

QVERecordingWindow::~QVERecordingWindow()
{
    // The window may still be inside the click that led here; it goes once that has returned.
    if (QVWindow* shown = window())
    {
        shown->removeEventFilter(this);
        setWindow(nullptr);
        shown->hide();
        shown->deleteLater();
    }
}

std::unique_ptr<QVERecordingWindowController> QVERecordingWindow::Create()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_unique<QVERecordingWindowController>();
    auto controller = std::make_unique<QVERecordingWindow>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("Recording"), controller.get()) || !controller->window() ||
        !controller->i_label || !controller->i_icon || !controller->i_pauseButton ||
        !controller->i_addPauseButton)
    {
        QVLog("always", "The recording window could not be built; recording goes on without it");
        return std::make_unique<QVERecordingWindowController>();
    }
    return controller;
}

void QVERecordingWindow::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    // A floating strip above every window that leaves the keyboard where it is and keeps
    // answering while a modal window runs elsewhere. It has no close box: closed, it would leave
    // a recording running (or paused in its count-down) with nothing on screen to stop it.
    shown->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    shown->setAttribute(Qt::WA_ShowWithoutActivating);
    shown->setWindowModality(Qt::NonModal);
    shown->installEventFilter(this);
    if (i_icon)
    {
        QFile file(QStringLiteral(":/Icons/Record.png"));
        if (file.open(QIODevice::ReadOnly))
            i_icon->setImage(QVImage::FromEncodedData(file.readAll()));
    }
}

void QVERecordingWindow::pauseRecording(QObject*)
{
    QVERecordingWindowController::pauseRecording(i_pauseButton && i_pauseButton->state() != 0);
}

void QVERecordingWindow::addPauseToRecording(QObject*)
{
    QVERecordingWindowController::addPauseToRecording(Modifiers::CocoaToCarbon(
        QVEvent::CurrentModifierFlags(), ModifiersWithoutAlpha, ModifiersWithoutExtras));
    // A click that only added a pause leaves the button out again.
    ShowRealTimeButton(isRealTime());
}

void QVERecordingWindow::stopStartRecording(QObject*)
{
    QVERecordingWindowController::stopStartRecording();
}

bool QVERecordingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == window())
        QVERecordingWindowController::closeRecordingWindow();
    return QVWindowController::eventFilter(watched, event);
}

bool QVERecordingWindow::CoversScreenPoint(const QPointF& point) const
{
    // Qt's global coordinates are the desktop's top-down points. The title bar counts too, when
    // Qt knows the frame: it reads the frame's margins once, and if the window manager had not
    // framed the window yet they can come out wrong (a 1x1 frame around a 320x48 window).
    const QVWindow* shown = window();
    if (!shown || !shown->isVisible())
        return false;
    const QRect client = shown->geometry();
    const QRect frame = shown->frameGeometry();
    return QRectF(frame.contains(client) ? frame : client).contains(point);
}

void QVERecordingWindow::ShowCount(int64_t count)
{
    if (i_label)
    {
        i_label->setStringValue(QString::number(count));
        i_label->show();
    }
    if (i_icon)
        i_icon->hide();
}

void QVERecordingWindow::ShowCountDownFinished()
{
    if (i_label)
        i_label->hide();
    if (i_icon)
        i_icon->show();
}

void QVERecordingWindow::ShowColor(bool recording)
{
    if (i_background)
        i_background->setColor(recording ? RecordingUtils::Current() : RecordingUtils::Paused());
}

void QVERecordingWindow::ShowPauseButton(bool on)
{
    if (i_pauseButton)
        i_pauseButton->setState(on ? 1 : 0);
}

void QVERecordingWindow::ShowRealTimeButton(bool on)
{
    // The button is an on/off button throughout (changing its kind would replace the Qt button
    // inside the click being handled): in real time it stays in until clicked again; otherwise
    // it comes straight out after each click, as a momentary button does.
    if (i_addPauseButton)
        i_addPauseButton->setState(on ? 1 : 0);
}

void QVERecordingWindow::OrderFront()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    // At the top-right corner of the main screen, out of the way of what is being recorded.
    if (const auto screen = qvr::qvr_bestOrMainScreenForFrame(shown->frame()))
    {
        const QRectF visible = qvr::ScreenVisibleFrame(*screen);
        QRectF frame = shown->frame();
        frame.moveTo(
            QPointF(visible.right() - frame.width() - kMargin, visible.bottom() - frame.height() - kMargin));
        shown->setFrame(qvr::MoveRectOntoVisibleFrame(frame, visible));
    }
    shown->show();
}

void QVERecordingWindow::CloseWindow()
{
    if (QVWindow* shown = window())
        shown->hide();
}

std::unique_ptr<QVERecordingWindowController> NewRecordingWindow()
{
    return QVERecordingWindow::Create();
}

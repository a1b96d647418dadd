// The bare peer of the rectangle picker benchmark: a minimal Qt Widgets program with one
// override-redirect window over the screen, filled grey, that draws a plain rectangle from the
// press to the pointer. On "run N" (a line on its standard input) it takes the pointer grab,
// drags with XTest over N motions timed as the benchmark times ours, lets go and prints the
// times in milliseconds on one line. It prints "ready" once its window has painted. Never
// linked into anything of ours.
#include <cstdio>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "BarePipePeer.h"
#include "PointerMotionRounds.h"

namespace
{
class Overlay final : public QWidget
{
public:
    Overlay() : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
    {
        setMouseTracking(true);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        if (!mSelection.isEmpty())
        {
            painter.fillRect(mSelection, QColor(0, 0, 0, 26));
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(mSelection);
        }
        ++paints;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        mPressed = true;
        mStart = event->position().toPoint();
        mSelection = QRect(mStart, QSize(0, 0));
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!mPressed)
            return;
        mSelection = QRect(mStart, event->position().toPoint()).normalized();
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { mPressed = false; }

private:
    bool mPressed = false;
    QPoint mStart;
    QRect mSelection;
};

bool GrabPointer(xcb_connection_t* connection, xcb_window_t window)
{
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION;
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            connection,
            xcb_grab_pointer(connection, 0, window, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                             XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (grabbed)
            return true;
        usleep(1000);
    }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 1;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    Overlay overlay;
    overlay.show();
    if (!PointerMotionRounds::WaitForPaint([&] { return overlay.paints; }, 0))
        return 1;
    return BarePipePeer::ServeLines(
        app,
        [&](const QByteArray& line)
        {
            if (!line.startsWith("run "))
                return;
            std::string answer;
            if (GrabPointer(connection, xcb_window_t(overlay.winId())))
            {
                for (const double time : PointerMotionRounds::DragTimed(connection, root, QPoint(100, 100),
                                                                        line.mid(4).toInt(),
                                                                        [&] { return overlay.paints; }))
                    answer += std::to_string(time) + ' ';
                xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
                xcb_flush(connection);
            }
            answer += '\n';
            if (::write(STDOUT_FILENO, answer.data(), answer.size()) != ssize_t(answer.size()))
                app.quit();
        });
}

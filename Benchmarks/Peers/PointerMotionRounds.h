// What the rectangle picker's benchmark and its bare peer share: a drag made with XTest over a
// window that holds the pointer grab, each step timed from the fake event to the end of the
// window's next paint. Header only (Qt and xcb), so that the peer stays a program of its own.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPoint>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace PointerMotionRounds
{

// Runs the loop until `painted` passes `before`; false after 5 s.
inline bool WaitForPaint(const std::function<int()>& painted, int before)
{
    QElapsedTimer limit;
    limit.start();
    while (painted() <= before)
    {
        if (limit.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Presses the first button at `start`, moves once untimed, makes `moves` motions to distinct points (each waited
// for until painted), releases, and answers each motion's milliseconds; empty when a paint never
// came.
inline std::vector<double> DragTimed(xcb_connection_t* connection, xcb_window_t root, QPoint start, int moves,
                                     const std::function<int()>& painted)
{
    const auto motion = [&](QPoint at)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()),
                            int16_t(at.y()), 0);
        xcb_flush(connection);
    };
    const auto button = [&](uint8_t type)
    {
        xcb_test_fake_input(connection, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    };
    motion(start);
    button(XCB_BUTTON_PRESS);
    // A press alone need not paint (an empty selection shows nothing): an untimed first move,
    // once painted, says the press has been taken.
    int before = painted();
    motion(start + QPoint(10, 10));
    if (!WaitForPaint(painted, before))
        return {};
    std::vector<double> times;
    times.reserve(size_t(moves));
    for (int step = 1; step <= moves; ++step)
    {
        // A sweep that widens and narrows the selection, never repeating the previous point.
        const QPoint at = start + QPoint(20 + (step * 7) % 400, 20 + (step * 5) % 300);
        before = painted();
        const auto sent = std::chrono::steady_clock::now();
        motion(at);
        if (!WaitForPaint(painted, before))
            return {};
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    }
    button(XCB_BUTTON_RELEASE);
    return times;
}

} // namespace PointerMotionRounds

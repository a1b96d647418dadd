// The small window that follows the pointer while the editor practises or records a mouse
// gesture, as the gesture monitor drives it. The engine's windows provide the real one; until
// they install a maker, newGestureDisplayController gives null and the monitor shows nothing.
// Main thread.
#pragma once

#include <functional>
#include <memory>

#include <QPointF>
#include <QString>

class GestureDisplayView
{
public:
    virtual ~GestureDisplayView() = default;
    virtual void setWaiting() = 0;
    virtual void setGotStart(const QPointF& start) = 0;
    virtual void setGotStart(const QPointF& start, const QString& direction, const QPointF& to) = 0;
    virtual void noteStart(const QPointF& start, const QString& direction, const QPointF& to,
                           const QString& sequence) = 0;
    virtual void zap(const QString& reason) = 0;
};

class GestureDisplayController
{
public:
    using Maker = std::function<std::unique_ptr<GestureDisplayController>()>;

    virtual ~GestureDisplayController() = default;
    // Global top-left coordinates.
    virtual void setFrameForPoint(const QPointF& point) = 0;
    virtual GestureDisplayView* gestureDisplayView() = 0;
    virtual void close() = 0;

    // Null while no maker is installed.
    static std::unique_ptr<GestureDisplayController> newGestureDisplayController();
    static void SetMakerHook(Maker maker);
};

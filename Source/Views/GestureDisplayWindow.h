// What the gesture recogniser sees, over the whole screen under the pointer: a status box with
// the recogniser's state and the direction sequence so far, the segment being drawn now as an
// arrow from its start to the pointer, and each completed segment redrawn straight in its
// recognised direction. A zapped sequence keeps showing in the zapped colours until the next
// segment starts a new one. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "MFramework/GestureDisplay.h"

class FloatingOverlayWindow;

struct GestureDisplayViewEntry
{
    QPointF start; // global top-down coordinates
    QString direction;
    QPointF to;

    static QPointF offsetPoint(const QPointF& p, const QPointF& origin) { return p - origin; }
    // The angle of an arrow character in degrees (up 90, right 0), 0 for anything else.
    static double DirectionAngle(const QString& direction);
    // The segment as drawn in progress, and redrawn completed: of the same length through the
    // same midpoint, pointing exactly in its direction.
    QLineF Line(const QPointF& origin) const;
    QLineF AlignedLine(const QPointF& origin) const;

    void drawWithOrigin(QPainter& painter, const QPointF& origin, const QColor& colour) const;
    void drawAlignedWithOrigin(QPainter& painter, const QPointF& origin, const QColor& colour) const;

    // Head styles: 0 triangle, 1 open head, 2 dot, 3 kite, 4 barbed head.
    static QPainterPath ArrowHeads(const QPointF& s, const QPointF& t, int startStyle, int endStyle, double width);
    // The shaft stroked, then the heads filled twice.
    static void drawLineArrowHead(QPainter& painter, const QPointF& s, const QPointF& t, int startStyle,
                                  int endStyle, double width);
};

class GestureDisplayOverlayView final : public QWidget, public GestureDisplayView
{
    Q_OBJECT
public:
    explicit GestureDisplayOverlayView(QWidget* parent = nullptr);

    void setWaiting() override;
    void setGotStart(const QPointF& start) override;
    void setGotStart(const QPointF& start, const QString& direction, const QPointF& to) override;
    void noteStart(const QPointF& start, const QString& direction, const QPointF& to,
                   const QString& sequence) override;
    void zap(const QString& reason) override;

    QPointF origin() const { return i_origin; }
    void setOrigin(const QPointF& origin);

    // What it shows (tests).
    const QString& state() const { return i_state; }
    const QString& sequence() const { return i_sequence; }
    bool zapped() const { return i_zapped; }
    const std::optional<std::vector<GestureDisplayViewEntry>>& sequenceEntries() const { return i_sequenceEntries; }
    const std::optional<GestureDisplayViewEntry>& current() const { return i_current; }
    // The colour completed segments are drawn in now.
    QColor CompletedColor() const;
    static QRectF StatusBox(const QRectF& bounds);
    // What it draws now: the status box and the arrows.
    QRegion Covered() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Redraws, and limits an overlay window to what is drawn, so a desktop without compositing
    // does not black out the screen.
    void Changed();

    QPointF i_origin;
    QString i_state;
    QString i_sequence;
    bool i_zapped = false;
    std::optional<std::vector<GestureDisplayViewEntry>> i_sequenceEntries;
    std::optional<GestureDisplayViewEntry> i_current;
};

class GestureDisplayWindowController final : public GestureDisplayController
{
public:
    // The window shown, front, over the zero screen until a point is given.
    static std::unique_ptr<GestureDisplayController> newGestureDisplayController();
    ~GestureDisplayWindowController() override;

    void setFrameForPoint(const QPointF& point) override;
    GestureDisplayView* gestureDisplayView() override;
    void close() override;
    QWidget* window() const;
    GestureDisplayOverlayView* view() const { return i_gestureDisplayView.data(); }

private:
    GestureDisplayWindowController();
    void Setup();

    QPointer<QWidget> i_window;
    QPointer<GestureDisplayOverlayView> i_gestureDisplayView;
};

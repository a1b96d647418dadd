// The figure of a highlight: a rectangle traced clockwise from its top right corner, one ring,
// or three rings traced one after another, drawn `padding` inside the view's bounds up to the
// fraction `ring` of the whole; while the figure is still being traced a pen dot sits at its
// moving end. A ring below 0 draws nothing.
#pragma once

#include <optional>

#include <QPainterPath>
#include <QRegion>
#include <QPointF>
#include <QWidget>

class HiliteView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kLineWidth = 5;
    static constexpr double kPenRadius = 6;

    explicit HiliteView(QWidget* parent = nullptr);

    double ring() const { return i_ring; }
    void setRing(double ring);
    double padding() const { return i_padding; }
    void setPadding(double padding);
    int style() const { return i_style; }
    void setStyle(int style);

    struct Figure
    {
        QPainterPath path;
        // Where the pen dot goes, while tracing.
        std::optional<QPointF> pen;
    };
    // The figure in `bounds` (top-down coordinates) at progress `ring`.
    static Figure FigureFor(const QRectF& bounds, double padding, double ring, int style);
    // What the figure covers, stroke and pen dot.
    static QRegion Covered(const Figure& figure);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateMask();

    double i_padding = 10;
    double i_ring = -1;
    int i_style = 2;
};

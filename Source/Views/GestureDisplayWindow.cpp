#include "Views/GestureDisplayWindow.h"

#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "HIFramework/FloatingOverlayWindow.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/GestureDisplayInstall.h"
#include "XCAF/XErrorHandler.h"

double GestureDisplayViewEntry::DirectionAngle(const QString& direction)
{
    QString bare = direction;
    bare.remove(QChar(0xFE0E));
    static const struct
    {
        char16_t arrow;
        double angle;
    } angles[] = {{u'↑', 90}, {u'↗', 45}, {u'→', 0}, {u'↘', -45}, {u'↓', -90}, {u'↙', -135}, {u'←', 180}, {u'↖', 135}};
    if (bare.size() == 1)
        for (const auto& a : angles)
            if (bare[0] == QChar(a.arrow))
                return a.angle;
    return 0;
}

QLineF GestureDisplayViewEntry::Line(const QPointF& origin) const
{
    return QLineF(offsetPoint(start, origin), offsetPoint(to, origin));
}

QLineF GestureDisplayViewEntry::AlignedLine(const QPointF& origin) const
{
    const QLineF line(start, to);
    const double half = line.length() / 2;
    const QPointF m = line.center();
    const double theta = DirectionAngle(direction) * M_PI / 180;
    // y grows downwards here, so "up" subtracts.
    const QPointF from(m.x() - std::cos(theta) * half, m.y() + std::sin(theta) * half);
    const QPointF until(m.x() + std::cos(theta) * half, m.y() - std::sin(theta) * half);
    return QLineF(from - origin, until - origin);
}

void GestureDisplayViewEntry::drawWithOrigin(QPainter& painter, const QPointF& origin, const QColor& colour) const
{
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    const QLineF line = Line(origin);
    drawLineArrowHead(painter, line.p1(), line.p2(), 2, 0, 1);
}

void GestureDisplayViewEntry::drawAlignedWithOrigin(QPainter& painter, const QPointF& origin,
                                                    const QColor& colour) const
{
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    const QLineF line = AlignedLine(origin);
    drawLineArrowHead(painter, line.p1(), line.p2(), 2, 0, 1);
}

namespace
{
// One head at `tip`, its base centred on `base`, `half` from the centre to each corner.
void AddHead(QPainterPath& path, const QPointF& tip, const QPointF& base, const QPointF& half, int style)
{
    const QPointF corner1 = base + half, corner2 = base - half;
    switch (style)
    {
    case 0:
        path.moveTo(tip);
        path.lineTo(corner1);
        path.lineTo(corner2);
        path.lineTo(tip);
        break;
    case 1:
        path.moveTo(tip);
        path.lineTo(corner1);
        path.lineTo(tip);
        path.lineTo(corner2);
        path.lineTo(tip);
        break;
    case 2:
        path.addEllipse(tip, 2.5, 2.5);
        break;
    case 3:
        path.moveTo(tip);
        path.lineTo(corner1);
        path.lineTo(tip + 2 * (base - tip));
        path.lineTo(corner2);
        path.lineTo(tip);
        break;
    case 4:
        path.moveTo(tip);
        path.lineTo(corner1);
        path.lineTo((base + tip) / 2);
        path.lineTo(corner2);
        path.lineTo(tip);
        break;
    default:
        break;
    }
}
} // namespace

QPainterPath GestureDisplayViewEntry::ArrowHeads(const QPointF& s, const QPointF& t, int startStyle, int endStyle,
                                                 double width)
{
    const int n = int(width);
    const bool left = t.x() >= s.x();
    double k = (t.y() - s.y()) / (s.x() - t.x() + 0.1);
    // Keeps the heads of vertical lines pointing the right way.
    if (k > 350)
        k = -350;
    else if (k < -350)
        k = 350;
    double e = (n + 18) / (std::abs(k) + 1);
    double f = k * e;
    if (!left)
    {
        e = -e;
        f = -f;
    }
    const double i = (n + 4) / (2 * std::sqrt(k * k + 1));
    const QPointF half(i * k, i);
    QPainterPath path;
    AddHead(path, t, QPointF(t.x() - e, t.y() + f), half, endStyle);
    AddHead(path, s, QPointF(s.x() + e, s.y() - f), half, startStyle);
    return path;
}

void GestureDisplayViewEntry::drawLineArrowHead(QPainter& painter, const QPointF& s, const QPointF& t,
                                                int startStyle, int endStyle, double width)
{
    const QColor colour = painter.pen().color();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(s, t);
    const QPainterPath heads = ArrowHeads(s, t, startStyle, endStyle, width);
    // Twice, so a translucent colour comes out darker on the heads than on the shaft.
    painter.fillPath(heads, colour);
    painter.fillPath(heads, colour);
}

GestureDisplayOverlayView::GestureDisplayOverlayView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GestureDisplayOverlayView::setWaiting()
{
    i_state = QStringLiteral("Waiting");
    Changed();
}

void GestureDisplayOverlayView::setGotStart(const QPointF&)
{
    i_state = QStringLiteral("Got Start");
    Changed();
}

void GestureDisplayOverlayView::setGotStart(const QPointF& start, const QString& direction, const QPointF& to)
{
    i_state = QStringLiteral("Got Direction %1").arg(direction);
    i_current = GestureDisplayViewEntry{start, direction, to};
    Changed();
}

void GestureDisplayOverlayView::noteStart(const QPointF& start, const QString& direction, const QPointF& to,
                                          const QString& sequence)
{
    if (i_zapped || !i_sequenceEntries)
        i_sequenceEntries.emplace();
    i_state = QStringLiteral("Got Entry %1").arg(direction);
    i_sequence = sequence;
    i_zapped = false;
    i_sequenceEntries->push_back(GestureDisplayViewEntry{start, direction, to});
    Changed();
}

void GestureDisplayOverlayView::zap(const QString&)
{
    Changed();
    i_zapped = true;
}

void GestureDisplayOverlayView::setOrigin(const QPointF& origin)
{
    i_origin = origin;
    Changed();
}

QColor GestureDisplayOverlayView::CompletedColor() const
{
    return (i_zapped ? NamedColors::gestureLineCompletedZapped() : NamedColors::gestureLineCompleted()).Resolve();
}

QRegion GestureDisplayOverlayView::Covered() const
{
    QRegion covered(StatusBox(QRectF(rect())).toAlignedRect().adjusted(-1, -1, 1, 1));
    if (!i_current)
        return covered;
    QPainterPathStroker stroker;
    // Wide enough for the heads and the dot.
    stroker.setWidth(14);
    const auto add = [&](const QLineF& line) {
        QPainterPath path(line.p1());
        path.lineTo(line.p2());
        covered += QRegion(stroker.createStroke(path).toFillPolygon().toPolygon(), Qt::WindingFill);
    };
    add(i_current->Line(i_origin));
    if (i_sequenceEntries)
        for (const GestureDisplayViewEntry& entry : *i_sequenceEntries)
            add(entry.AlignedLine(i_origin));
    return covered;
}

void GestureDisplayOverlayView::Changed()
{
    if (auto* top = qobject_cast<FloatingOverlayWindow*>(window()))
        FloatingOverlayWindow::ShowOnly(top, Covered());
    update();
}

QRectF GestureDisplayOverlayView::StatusBox(const QRectF& bounds)
{
    return QRectF(200, bounds.y() + 50, 500, 47);
}

void GestureDisplayOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = StatusBox(QRectF(rect()));
    painter.setPen(QPen(NamedColors::gestureStroke().Resolve(), 1));
    painter.setBrush(NamedColors::gestureBackground().Resolve());
    painter.drawRect(box);

    const QFontMetricsF metrics(painter.font());
    const auto drawLine = [&](const QString& text, double down, const QColor& colour) {
        const QRectF place = box.translated(0, down);
        painter.setPen(colour);
        painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(text, Qt::ElideMiddle, box.width()));
    };
    drawLine(i_state, 3, NamedColors::gestureTextState().Resolve());
    drawLine(i_sequence, 23,
             (i_zapped ? NamedColors::gestureTextStateZapped() : NamedColors::gestureTextState()).Resolve());

    if (!i_current)
        return;
    i_current->drawWithOrigin(painter, i_origin, NamedColors::gestureLineCurrent().Resolve());
    if (i_sequenceEntries && !i_sequenceEntries->empty())
    {
        const QColor colour = CompletedColor();
        for (const GestureDisplayViewEntry& entry : *i_sequenceEntries)
            entry.drawAlignedWithOrigin(painter, i_origin, colour);
    }
}

std::unique_ptr<GestureDisplayController> GestureDisplayWindowController::newGestureDisplayController()
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto controller = std::unique_ptr<GestureDisplayWindowController>(new GestureDisplayWindowController());
    controller->Setup();
    return controller;
}

GestureDisplayWindowController::GestureDisplayWindowController()
{
    auto* window = new FloatingOverlayWindow();
    window->setObjectName(QStringLiteral("GestureDisplay"));
    // A name for the window lists and tools that show other programs' windows.
    window->setWindowTitle(QStringLiteral("Gesture Display"));
    auto* view = new GestureDisplayOverlayView(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    i_window = window;
    i_gestureDisplayView = view;
}

GestureDisplayWindowController::~GestureDisplayWindowController()
{
    close();
}

void GestureDisplayWindowController::Setup()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        i_window->setGeometry(screen->geometry());
    FloatingOverlayWindow::ShowOnly(i_window, i_gestureDisplayView->Covered());
    i_window->show();
    i_gestureDisplayView->update();
}

void GestureDisplayWindowController::setFrameForPoint(const QPointF& point)
{
    QScreen* screen = QGuiApplication::screenAt(point.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !i_window)
        return;
    const QRect frame = screen->geometry();
    i_gestureDisplayView->setOrigin(frame.topLeft());
    i_window->setGeometry(frame);
}

GestureDisplayView* GestureDisplayWindowController::gestureDisplayView()
{
    return i_gestureDisplayView.data();
}

void GestureDisplayWindowController::close()
{
    delete i_window.data();
}

QWidget* GestureDisplayWindowController::window() const
{
    return i_window.data();
}

void InstallGestureDisplayWindow()
{
    GestureDisplayController::SetMakerHook(&GestureDisplayWindowController::newGestureDisplayController);
}

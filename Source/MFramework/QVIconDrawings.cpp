#include "MFramework/QVIconDrawings.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include <QHash>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>

#include "Defines/QVAppearance.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// The 16-unit grid of a drawing rectangle: (a, b) is (x + a·w/16, y + b·h/16), lengths use w.
struct Grid
{
    QRectF r;
    double units = 16;
    QPointF P(double a, double b) const { return {r.x() + a * r.width() / units, r.y() + b * r.height() / units}; }
    double L(double n) const { return n * r.width() / units; }
    QRectF R(double a, double b, double w, double h) const
    {
        return QRectF(P(a, b), QSizeF(L(w), h * r.height() / units));
    }
};

QColor Resolved(const QVColor& colour)
{
    return colour.Resolve();
}

QPen Stroke(const QColor& colour, double width, Qt::PenCapStyle cap = Qt::FlatCap,
            Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(colour, width, Qt::SolidLine, cap, join);
    return pen;
}

void Begin(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
}

// An arc about `centre` of radius `radius` from `from` to `to` degrees (counter-clockwise when
// `to` is larger, y up), appended to `path` as short segments.
void Arc(QPainterPath& path, const Grid& g, QPointF centre, double radius, double from, double to, bool connect = true)
{
    const int steps = std::max(8, int(std::abs(to - from) / 5));
    for (int i = 0; i <= steps; ++i)
    {
        const double a = (from + (to - from) * i / steps) * std::numbers::pi / 180;
        const QPointF p = g.P(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
        if (i == 0 && (!connect || path.elementCount() == 0))
            path.moveTo(p);
        else
            path.lineTo(p);
    }
}

QPainterPath Polygon(const Grid& g, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points)
    {
        if (first)
            path.moveTo(g.P(p.x(), p.y()));
        else
            path.lineTo(g.P(p.x(), p.y()));
        first = false;
    }
    path.closeSubpath();
    return path;
}

QPainterPath Line(const Grid& g, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points)
    {
        if (first)
            path.moveTo(g.P(p.x(), p.y()));
        else
            path.lineTo(g.P(p.x(), p.y()));
        first = false;
    }
    return path;
}

// A drawing in one colour: the template variant in black, flagged; the other in `templateIcon`.
QVImage OneColour(double points, bool coloured, std::function<void(QPainter&, const Grid&, const QColor&)> draw)
{
    QVImage image = QVImage::Drawn(QSizeF(points, points), [coloured, draw](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        draw(painter, Grid{rect}, coloured ? Resolved(NamedColors::templateIcon()) : QColor(Qt::black));
    });
    return image.WithTemplate(!coloured);
}

// Both variants of a drawing, built once on first use.
struct Pair
{
    QVImage coloured;
    QVImage plain;
};
const QVImage& Variant(const Pair& pair, bool coloured)
{
    return coloured ? pair.coloured : pair.plain;
}

QVImage Gear(bool hands, bool secondHand, GearInsideColor inside)
{
    return QVImage::Drawn(QSizeF(16, 16), [hands, secondHand, inside](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        const Grid g{rect};
        const QColor stroke = Resolved(NamedColors::gearStroke());
        QColor fill;
        switch (inside)
        {
        case GearInsideColor::kGearEmpty:
            fill = Resolved(NamedColors::gearEmpty());
            break;
        case GearInsideColor::kGearExtra:
            fill = Resolved(NamedColors::gearExtra());
            break;
        case GearInsideColor::kGearFavorite:
            fill = Resolved(NamedColors::gearFavorite());
            break;
        default:
            fill = painter.brush().color();
            break;
        }
        const double v = QVAppearance::IsDarkMode() ? 1.5 : 2.0;
        const QRectF ringRect = g.R(3, 3, 10, 10);
        QPainterPath ring;
        ring.addEllipse(ringRect);
        painter.fillPath(ring, fill);
        painter.strokePath(ring, Stroke(stroke, g.L(v)));

        painter.save();
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(rect.adjusted(-1e4, -1e4, 1e4, 1e4));
        outside.addEllipse(ringRect);
        painter.setClipPath(outside, Qt::IntersectClip);
        QPainterPath bar;
        bar.addRoundedRect(g.R(7.25, 0, 1.5, 16), g.L(0.25), g.L(0.25));
        const QPointF centre = g.P(8, 8);
        for (int i = 0; i < 6; ++i)
        {
            QTransform turn;
            turn.translate(centre.x(), centre.y()).rotate(30.0 * i).translate(-centre.x(), -centre.y());
            painter.fillPath(turn.map(bar), stroke);
        }
        painter.restore();

        if (hands)
        {
            QPainterPath hand;
            hand.addRoundedRect(g.R(7.25, 7.25, 1.5, 5 - v / 2), g.L(0.75), g.L(0.75));
            painter.fillPath(hand, stroke);
            QTransform turn;
            turn.translate(centre.x(), centre.y()).rotate(secondHand ? -135 : -90).translate(-centre.x(), -centre.y());
            painter.fillPath(turn.map(hand), stroke);
        }
    });
}

QPainterPath StarPath(const Grid& g)
{
    return Polygon(g, {{8, 16}, {12.702, 1.528}, {0.392, 10.472}, {15.608, 10.472}, {3.298, 1.528}});
}

QVImage Star(std::function<QVColor()> colour)
{
    return QVImage::Drawn(QSizeF(32, 32), [colour](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        QPainterPath star = StarPath(Grid{rect});
        star.setFillRule(Qt::WindingFill);
        painter.fillPath(star, Resolved(colour()));
    });
}

// The command-key sign, shared by two entries: it carries the name of the first asked.
QVImage CommandSymbol(const QString& name)
{
    static std::mutex mutex;
    static QVImage image = OneColour(32, true, [](QPainter& painter, const Grid& g, const QColor& colour) {
        QPainterPath path;
        // Around the four loops, joined by the inner square's sides.
        Arc(path, g, {4, 12}, 2, 0, 270);
        Arc(path, g, {12, 12}, 2, 270, 540);
        Arc(path, g, {12, 4}, 2, 180, 450);
        Arc(path, g, {4, 4}, 2, 90, 360);
        path.closeSubpath();
        painter.strokePath(path, Stroke(colour, g.L(2), Qt::FlatCap, Qt::RoundJoin));
    });
    std::lock_guard lock(mutex);
    if (image.Name().isEmpty())
        image = image.WithName(name);
    return image;
}

QVImage MarkedBadge()
{
    return QVImage::Drawn(QSizeF(32, 32), [](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        const Grid g{rect};
        const QPainterPath check = Line(g, {{3, 6}, {6, 3}, {13, 13}});
        painter.strokePath(check, Stroke(Resolved(NamedColors::markedStroke()), g.L(4), Qt::RoundCap, Qt::RoundJoin));
        painter.strokePath(check, Stroke(Qt::black, g.L(2), Qt::RoundCap, Qt::RoundJoin));
    });
}

QVImage Volume()
{
    return OneColour(32, true, [](QPainter& painter, const Grid& g, const QColor& colour) {
        painter.fillPath(Polygon(g, {{1, 6}, {4, 6}, {6, 4}, {6, 12}, {4, 10}, {1, 10}}), colour);
        for (const double radius : {4.0, 7.0, 10.0})
        {
            QPainterPath arc;
            Arc(arc, g, {5, 8}, radius, -45, 45);
            painter.strokePath(arc, Stroke(colour, g.L(1.5)));
        }
    });
}

QVImage MouseClick()
{
    return OneColour(32, true, [](QPainter& painter, const Grid& g, const QColor& colour) {
        const auto along = [](double degrees, double radius) {
            const double a = degrees * std::numbers::pi / 180;
            return QPointF(6 + radius * std::cos(a), 11 + radius * std::sin(a));
        };
        for (const double degrees : {0.0, 45.0, 90.0, 135.0, 180.0, 225.0})
            painter.strokePath(Line(g, {along(degrees, 2), along(degrees, 4)}), Stroke(colour, g.L(1), Qt::RoundCap));
        const QPainterPath pointer = Polygon(g, {{6, 11}, {10.95, 6.05}, {6, 4}});
        painter.fillPath(pointer, colour);
        painter.strokePath(pointer, Stroke(colour, g.L(1), Qt::FlatCap, Qt::RoundJoin));
        painter.strokePath(Line(g, {along(292.5, 5), along(292.5, 10)}), Stroke(colour, g.L(2), Qt::RoundCap));
    });
}

QVImage Braces()
{
    return OneColour(32, true, [](QPainter& painter, const Grid& g, const QColor& colour) {
        // Each brace: a quarter arc at each end, a half turn of radius 1.5 around its point.
        QPainterPath left;
        Arc(left, g, {7, 11}, 3, 90, 180);
        Arc(left, g, {2.5, 9.5}, 1.5, 0, -90);
        Arc(left, g, {2.5, 6.5}, 1.5, 90, 0, false);
        Arc(left, g, {7, 5}, 3, 180, 270);
        QPainterPath right;
        Arc(right, g, {9, 11}, 3, 90, 0);
        Arc(right, g, {13.5, 9.5}, 1.5, 180, 270);
        Arc(right, g, {13.5, 6.5}, 1.5, 90, 180, false);
        Arc(right, g, {9, 5}, 3, 0, -90);
        const QPen pen = Stroke(colour, g.L(2.5), Qt::FlatCap, Qt::RoundJoin);
        painter.strokePath(left, pen);
        painter.strokePath(right, pen);
    });
}

QVImage HUDClose()
{
    QVImage image = QVImage::Drawn(QSizeF(13, 13), [](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        const Grid g{rect};
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // The cross clockwise, the disc counter-clockwise: the non-zero rule cuts the cross out.
        Arc(path, g, {11.5, 11.5}, 1, 135, -45);
        path.lineTo(g.P(9.414, 8));
        Arc(path, g, {11.5, 4.5}, 1, 45, -135);
        path.lineTo(g.P(8, 6.586));
        Arc(path, g, {4.5, 4.5}, 1, -45, -225);
        path.lineTo(g.P(6.586, 8));
        Arc(path, g, {4.5, 11.5}, 1, -135, -315);
        path.lineTo(g.P(8, 9.414));
        path.closeSubpath();
        QPainterPath disc;
        Arc(disc, g, {8, 8}, 8, 0, 360, false);
        disc.closeSubpath();
        path.addPath(disc);
        painter.fillPath(path, Qt::black);
    });
    return image.WithTemplate(true);
}

QVImage Pencil()
{
    return OneColour(32, false, [](QPainter& painter, const Grid& g, const QColor& colour) {
        painter.fillPath(Polygon(g, {{2, 2}, {2.566, 4.263}, {4.263, 2.566}}), colour);
        painter.fillPath(Polygon(g, {{3.061, 5.889}, {10.132, 12.960}, {12.960, 10.132}, {5.889, 3.061}}), colour);
        QPainterPath end = Line(g, {{10.839, 13.667}, {11.546, 14.374}});
        Arc(end, g, {12.960, 12.960}, 2, 135, -45);
        end.lineTo(g.P(13.667, 10.839));
        end.closeSubpath();
        painter.fillPath(end, colour);
    });
}

QVImage Cancel(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        const QPen pen = Stroke(colour, g.L(2), Qt::RoundCap);
        painter.strokePath(Line(g, {{4, 4}, {12, 12}}), pen);
        painter.strokePath(Line(g, {{12, 4}, {4, 12}}), pen);
    });
}

QVImage Continue(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        painter.fillRect(g.R(2, 2, 3, 12), colour);
        painter.fillPath(Polygon(g, {{8, 2}, {8, 14}, {14, 8}}), colour);
    });
}

QVImage Pause(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        painter.fillRect(g.R(4, 2, 3, 12), colour);
        painter.fillRect(g.R(9, 2, 3, 12), colour);
    });
}

void Floor(QPainter& painter, const Grid& g, const QColor& colour)
{
    painter.strokePath(Line(g, {{4, 3.5}, {12, 3.5}}), Stroke(colour, g.L(3), Qt::RoundCap));
}

QVImage StepOver(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        Floor(painter, g, colour);
        QPainterPath arch;
        arch.moveTo(g.P(3.5, 7));
        arch.cubicTo(g.P(7, 11.8), g.P(10, 11.2), g.P(13, 7));
        arch.lineTo(g.P(14, 8));
        arch.cubicTo(g.P(12, 12.8), g.P(7, 14), g.P(2.5, 7.7));
        arch.closeSubpath();
        painter.fillPath(arch, colour);
        painter.strokePath(Line(g, {{10.5, 7.5}, {13.5, 7.5}, {13.5, 11}}), Stroke(colour, g.L(1), Qt::RoundCap));
    });
}

QVImage StepInto(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        Floor(painter, g, colour);
        painter.fillPath(Polygon(g, {{6.5, 14}, {9.5, 14}, {9.5, 10}, {12, 10}, {8, 6}, {4, 10}, {6.5, 10}}), colour);
    });
}

QVImage StepOut(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        Floor(painter, g, colour);
        painter.fillPath(Polygon(g, {{6.5, 6}, {9.5, 6}, {9.5, 10}, {12, 10}, {8, 14}, {4, 10}, {6.5, 10}}), colour);
    });
}

QVImage Opacity(bool opaque)
{
    return QVImage::Drawn(QSizeF(32, 32), [opaque](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        const Grid g{rect};
        QPainterPath square;
        square.addRoundedRect(g.R(1, 1, 14, 14), g.L(2), g.L(2));
        if (opaque)
            painter.fillPath(square, Qt::black);
        else
        {
            painter.fillPath(square, Qt::white);
            painter.save();
            painter.setClipPath(square, Qt::IntersectClip);
            painter.fillPath(Polygon(g, {{0, 0}, {0, 16}, {16, 16}}), Qt::black);
            painter.restore();
        }
        painter.strokePath(square, Stroke(Resolved(NamedColors::opacityFrame()), g.L(1)));
    });
}

QVImage History()
{
    QVImage image = QVImage::Drawn(QSizeF(16, 16), [](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        const Grid g{rect};
        QPainterPath clock;
        clock.addEllipse(g.R(1.75, 1.75, 12.5, 12.5));
        painter.strokePath(clock, Stroke(Qt::black, g.L(1)));
        painter.strokePath(Line(g, {{8, 12}, {8, 8}, {5, 8}}), Stroke(Qt::black, g.L(1)));
    });
    return image.WithTemplate(true);
}

QVImage Send()
{
    QVImage image = QVImage::Drawn(QSizeF(16, 16), [](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        const Grid g{rect};
        painter.fillPath(Polygon(g, {{0.5, 13.5}, {0.5, 2.5}, {15.5, 2.5}, {15.5, 13.5}, {8, 6.5}}), Qt::black);
        painter.strokePath(Line(g, {{0.5, 13.5}, {15.5, 13.5}}), Stroke(Qt::black, g.L(1)));
        painter.fillPath(Polygon(g, {{1.5, 13.5}, {8, 7.5}, {14.5, 13.5}}), Qt::black);
    });
    return image.WithTemplate(true);
}

// The "x" of variables: the italic serif face, else the chancery face, else the desktop's font.
QFont VariableFont()
{
    if (QVIconFontInstalled(QStringLiteral("C059"), QStringLiteral("Italic")))
    {
        QFont font(QStringLiteral("C059"));
        font.setItalic(true);
        font.setPointSizeF(60);
        return font;
    }
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "The Cochin Italic font is missing or disabled"); });
    if (QVIconFontInstalled(QStringLiteral("Z003")))
    {
        QFont font(QStringLiteral("Z003"));
        font.setPointSizeF(45);
        return font;
    }
    return QVIconSystemFont(45);
}

QVImage VariableImage(bool coloured)
{
    return OneColour(32, coloured, [](QPainter& painter, const Grid& g, const QColor& colour) {
        if (!QVIconCanDrawText())
            return;
        const QString x = QStringLiteral("x");
        const QFont font = VariableFont();
        const QSizeF measured = QVIconMeasureText(x, font);
        QVIconDrawText(painter, g.r.translated(0.03 * measured.height(), 0.18 * measured.height()), x, font, colour);
    });
}

QVImage ToolbarCharacter(const QString& character)
{
    static std::mutex mutex;
    static QHash<QString, QVImage> images;
    std::lock_guard lock(mutex);
    if (auto it = images.constFind(character); it != images.constEnd())
        return *it;
    QVImage image = QVImage::Drawn(QSizeF(16, 16), [character](QPainter& painter, const QRectF& rect) {
        Begin(painter);
        if (!QVIconCanDrawText())
            return;
        QVIconDrawText(painter, rect, character, QVIconSystemFont(15), Qt::black);
    });
    return *images.insert(character, image.WithTemplate(true));
}

QVImage PaletteIcon()
{
    return QVImage::Drawn(QSizeF(32, 32), [](QPainter& painter, const QRectF& rect) {
        // Read at every draw, so the icon follows a change of the global palette theme.
        if (auto theme = GetThemedPaletteThemes(ThemedPaletteInfo(ThemedPaletteInfoKinds::kGlobal)))
            theme->drawIconInRect(painter, rect);
    });
}

} // namespace

QVImage QVIconRegistryGearImage(bool hands, bool secondHand, GearInsideColor inside)
{
    return Gear(hands, secondHand, inside);
}

std::optional<QVImage> QVIconRegistryDrawnImage(QVIconRegistry entry)
{
    using R = QVIconRegistry;
    static const Pair variables{VariableImage(true), VariableImage(false)};
    static const Pair cancels{Cancel(true), Cancel(false)};
    static const Pair continues{Continue(true), Continue(false)};
    static const Pair pauses{Pause(true), Pause(false)};
    static const Pair stepOvers{StepOver(true), StepOver(false)};
    static const Pair stepIntos{StepInto(true), StepInto(false)};
    static const Pair stepOuts{StepOut(true), StepOut(false)};
    switch (entry)
    {
    case R::kStarRating:
    {
        static const QVImage star = Star(&NamedColors::templateIcon);
        return star;
    }
    case R::kFavoriteItems:
    {
        static const QVImage star = Star(&NamedColors::gearFavorite);
        return star;
    }
    case R::kPaletteIcon:
    {
        static const QVImage palette = PaletteIcon();
        return palette;
    }
    case R::kHotKeyBadge:
    case R::kKeyCaps:
        return CommandSymbol(QVIconRegistryName(entry));
    case R::kMarkedBadge:
        return MarkedBadge();
    case R::kVolumeIcon:
    {
        static const QVImage volume = Volume();
        return volume;
    }
    case R::kMoveClickMouse:
    {
        static const QVImage mouse = MouseClick();
        return mouse;
    }
    case R::kVariable:
        return Variant(variables, true);
    case R::kDebuggerViewVariable:
        return Variant(variables, false);
    case R::kControlFlow:
    {
        static const QVImage braces = Braces();
        return braces;
    }
    case R::kHUDClose:
    {
        static const QVImage close = HUDClose();
        return close;
    }
    case R::kDebuggerPencil:
    {
        static const QVImage pencil = Pencil();
        return pencil;
    }
    case R::kDebuggerCancel:
    case R::kDebuggerCancelIcon:
        return Variant(cancels, entry == R::kDebuggerCancelIcon);
    case R::kDebuggerContinue:
    case R::kDebuggerContinueIcon:
        return Variant(continues, entry == R::kDebuggerContinueIcon);
    case R::kDebuggerPause:
    case R::kDebuggerPauseIcon:
        return Variant(pauses, entry == R::kDebuggerPauseIcon);
    case R::kDebuggerStepOver:
    case R::kDebuggerStepOverIcon:
        return Variant(stepOvers, entry == R::kDebuggerStepOverIcon);
    case R::kDebuggerStepInto:
    case R::kDebuggerStepIntoIcon:
        return Variant(stepIntos, entry == R::kDebuggerStepIntoIcon);
    case R::kDebuggerStepOut:
    case R::kDebuggerStepOutIcon:
        return Variant(stepOuts, entry == R::kDebuggerStepOutIcon);
    case R::kOpacityTransparent:
        return Opacity(false);
    case R::kOpacityOpaque:
        return Opacity(true);
    case R::kHistoryTemplate:
    {
        static const QVImage history = History();
        return history;
    }
    case R::kSendTemplate:
    {
        static const QVImage send = Send();
        return send;
    }
    case R::kGear:
    {
        static const QVImage gear = Gear(false, false, GearInsideColor::kGearEmpty);
        return gear;
    }
    case R::kUsedMacrosTemplate:
        return ToolbarCharacter(QStringLiteral("⌘"));
    case R::kModifiedMacrosTemplate:
        return ToolbarCharacter(QStringLiteral("▶"));
    default:
        return std::nullopt;
    }
}

bool QVIconCanDrawText()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "Icon text is not drawn: text drawing is not available without a display"); });
    return false;
}

bool QVIconDrawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                    const QColor& colour)
{
    if (!QVIconCanDrawText())
        return false;
    painter.save();
    // Text reads downwards: draw it in a flipped copy of the rectangle so it comes out upright.
    painter.translate(rect.left(), rect.bottom());
    painter.scale(1, -1);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(0, 0, rect.width(), rect.height()), Qt::AlignCenter | Qt::TextDontClip, text);
    painter.restore();
    return true;
}

QSizeF QVIconMeasureText(const QString& text, const QFont& font)
{
    if (!QVIconCanDrawText())
        return QSizeF();
    return QFontMetricsF(font).size(0, text);
}

bool QVIconFontInstalled(const QString& family, const QString& style)
{
    if (!QVIconCanDrawText())
        return false;
    // A family installed by more than one foundry is listed once per foundry, as "C059 [urw]".
    for (const QString& listed : QFontDatabase::families())
        if (listed == family || (listed.startsWith(family) && listed.mid(family.size()).startsWith(QLatin1String(" ["))))
            if (style.isEmpty() || QFontDatabase::styles(listed).contains(style))
                return true;
    return false;
}

QFont QVIconSystemFont(double points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    return font;
}

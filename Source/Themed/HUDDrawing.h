// The painting of the engine's heads-up windows: the translucent background, the title and
// the pill-shaped name label under a selected icon, in colours worked out from one base colour.
//
// Drawing goes through SaveContext/RestoreContext pairs: the outermost save switches the
// painter to copy compositing, so what is drawn replaces what lies below, alpha included (the
// window is translucent and its background must not build up). Rectangles are in the drawn
// view's own coordinates, y up, as the views lay them out; the painter is the view's Qt one.
// Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <QRectF>
#include <QString>
#include <QtGui/QFont>

#include "Utility/Colors/QVColor.h"

class QPainter;
class QVView;

class HUDDrawing
{
public:
    // The default base colour, huddDefaultBackground.
    HUDDrawing();
    explicit HUDDrawing(const QVColor& color);
    ~HUDDrawing();
    HUDDrawing(const HUDDrawing&) = delete;
    HUDDrawing& operator=(const HUDDrawing&) = delete;

    void SaveContext(QPainter& painter);
    void RestoreContext(QPainter& painter);
    int ContextDepth() const { return mContextSaved; }

    // Each of these is asked between SaveContext and RestoreContext.
    QVColor BackgroundColor() const;
    // Recomputed from the base colour at every use, so it follows the appearance.
    QVColor SelectedBackgroundColorDown(bool pressed) const;
    QVColor SelectedOutlineColorDown(bool pressed, bool dragTarget) const;
    QVColor SelectedOutlineColor() const { return SelectedOutlineColorDown(false, false); }

    // A text with the font and colour it is drawn in; centred and clipped at its box's end.
    struct StyledText
    {
        QString text;
        QFont font;
        QVColor color;
    };
    static StyledText GetHUDTitleAttributedString(const QString& text);
    static StyledText GetProgramSwitcherNameAttributedString(const QString& text, bool disabled);
    static double TextWidth(const StyledText& text);
    // The enabled name's width plus its box's padding.
    static double GetProgramSwitcherNameWidth(const QString& text);

    // The title in a 16-point band 3 points below the top of `bounds`.
    void DrawHUDTitle(QPainter& painter, const QVView& view, const QString& text, const QRectF& bounds);
    void DrawProgramSwitcherName(QPainter& painter, const QVView& view, const QString& text, double left, double mid,
                                 double right, double bottom);
    void DrawProgramSwitcherName(QPainter& painter, const QVView& view, const QString& text, double left, double mid,
                                 double right, double bottom, bool selected, bool down, bool disabled);

    // The name label's geometry, for drawing and for tests.
    // The box of a text `textWidth` wide: 24 wider, 18 high, centred on `mid`, kept within
    // `left`…`right` (the left bound wins), or centred in the span when wider than it.
    static QRectF NameLabelBox(double textWidth, double left, double mid, double right, double bottom);
    // The text shortened in the middle, whole grapheme clusters at a time, until `fits` says so
    // or fewer than 3 units are left; nullopt when a cut would be shorter than 2 units.
    static std::optional<QString> ShortenNameInMiddle(const QString& text, const std::function<bool(const QString&)>& fits);
    // Where the text goes inside the box: 1 point up, or 1 point right when pressed.
    static QRectF NameTextRect(const QRectF& box, bool down);

private:
    QVColor mColor;
    int mContextSaved = 0;
};

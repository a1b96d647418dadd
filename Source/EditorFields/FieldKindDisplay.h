// The field-kind badge: a small square with the letter of what a focused text box completes,
// drawn in its top right corner ("C" calculation, "T" token and token path, "V" variable; the
// other kinds show none). FieldKindDisplay is the badge child of a text view, made when the
// view takes the focus and gone when it leaves. Main thread only.
#pragma once

#include <functional>

#include <QRectF>
#include <QWidget>

#include "Utility/Text/Completions.h"

class QPainter;

// The letter of a kind; empty for the kinds without a badge.
QString FieldKindLetter(Completions::FieldKind kind);
// Draws the badge of `kind` in the 12-point square at the right of the top edge of `rect`
// (Qt's top-down coordinates); nothing for a kind without a letter.
void DrawFieldKind(QPainter& painter, Completions::FieldKind kind, const QRectF& rect);
// The badge of a focused one-line field is drawn only when the field is wider than this.
constexpr double kFieldKindMinimumWidth = 100;
// The badge over the bounds of a text box: only while it has the focus and is wide enough.
void DrawFieldKindForBounds(QPainter& painter, Completions::FieldKind kind, const QRectF& bounds, bool focused);
constexpr double kFieldKindSquare = 12;

class FieldKindDisplay final : public QWidget
{
    Q_OBJECT
public:
    // `kind` is asked at each drawing, so the badge follows its parent's kind.
    FieldKindDisplay(QWidget* parent, std::function<Completions::FieldKind()> kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<Completions::FieldKind()> mKind;
};

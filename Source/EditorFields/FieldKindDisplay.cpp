#include "EditorFields/FieldKindDisplay.h"

#include <QPainter>

#include "Utility/Colors/NamedColors.h"

QString FieldKindLetter(Completions::FieldKind kind)
{
    switch (kind)
    {
    case Completions::kFieldKindCalculation:
        return QStringLiteral("C");
    case Completions::kFieldKindToken:
    case Completions::kFieldKindTokenPath:
        return QStringLiteral("T");
    case Completions::kFieldKindVariable:
        return QStringLiteral("V");
    default:
        return QString();
    }
}

void DrawFieldKind(QPainter& painter, Completions::FieldKind kind, const QRectF& rect)
{
    const QString letter = FieldKindLetter(kind);
    if (letter.isEmpty())
        return;
    const QRectF square(rect.right() - kFieldKindSquare, rect.top(), kFieldKindSquare, kFieldKindSquare);
    painter.save();
    painter.fillRect(square, NamedColors::completionKindBackground().Resolve());
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(NamedColors::completionKindText().Resolve());
    painter.drawText(square.translated(0, -1), Qt::AlignCenter, letter);
    painter.restore();
}

void DrawFieldKindForBounds(QPainter& painter, Completions::FieldKind kind, const QRectF& bounds, bool focused)
{
    if (focused && bounds.width() > kFieldKindMinimumWidth)
        DrawFieldKind(painter, kind, bounds);
}

FieldKindDisplay::FieldKindDisplay(QWidget* parent, std::function<Completions::FieldKind()> kind)
    : QWidget(parent), mKind(std::move(kind))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FieldKindDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawFieldKind(painter, mKind ? mKind() : Completions::kFieldKindUnset, QRectF(rect()));
}

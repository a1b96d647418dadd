// Small additions to the toolkit's text controls that editor panes share: a display field that
// shows a computed result after an arrow, coloured by its error state; setting a text view's
// plain text with a font and colour in one step. Main thread only.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include "Utility/Tokens/CalculationEngine.h"

class QLineEdit;
class QVTextField;
class QVTextView;

namespace qvr
{
// Shows "→ " and the result: the arrow in the normal text colour, the result in the dull colour
// when there is no error, else the warning or error colour; slanted when `message`.
void setDisplayResult(QVTextField* field, const QString& result, bool message, CalculateErrorType errorState);
inline void setDisplayResult(QVTextField* field, const QString& result)
{
    setDisplayResult(field, result, false, CalculateErrorType::kNone);
}
inline void setDisplayMessageResult(QVTextField* field, const QString& text)
{
    setDisplayResult(field, text, true, CalculateErrorType::kNone);
}
inline void setDisplayResult(QVTextField* field, const QString& result, CalculateErrorType errorState)
{
    setDisplayResult(field, result, errorState != CalculateErrorType::kNone, errorState);
}
// Colours ranges of a line edit's text (character indexes), replacing the ranges given before;
// an empty list takes them all away. The caret stays where it is.
void setTextFormats(QLineEdit* edit, const QList<QTextLayout::FormatRange>& ranges);
// The ranges last given to setTextFormats.
QList<QTextLayout::FormatRange> textFormats(const QLineEdit* edit);
// A calculation's colouring: characters before `errorStart` in the normal text colour, the rest
// of the `length` characters in `errorColor` (none when `errorStart` is `length`).
void setErrorColours(QLineEdit* edit, qsizetype errorStart, const QColor& errorColor, qsizetype length);
// The colour of a result in that error state (dull: the colour of a result without error).
QColor DisplayResultColor(CalculateErrorType errorState);

// What a display field shows of its result: the colour and slant over the result's characters.
struct DisplayResultStyle
{
    QColor color;
    bool slanted = false;
    qsizetype location = 0;
    qsizetype length = 0;
};
std::optional<DisplayResultStyle> displayResultStyle(const QVTextField* field);

// The text in that font and colour, and typing goes on in them. A missing font or colour is an
// assertion and becomes the system font or black.
void qvr_safeSetPlainText(QVTextView* view, const std::optional<QString>& text, const std::optional<QFont>& font,
                          const std::optional<QColor>& color);
} // namespace qvr

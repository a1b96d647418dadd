#include "EditorFields/TextFieldEditor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCharFormat>

#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace qvr
{
namespace
{
constexpr char kStyleProperty[] = "qvDisplayResultStyle";
constexpr char kFormatsProperty[] = "qvTextFormats";

void ApplyFormat(QLineEdit* edit, const DisplayResultStyle& style)
{
    QTextCharFormat format;
    format.setForeground(style.color);
    if (style.slanted)
        format.setFontItalic(true);
    QTextLayout::FormatRange range;
    range.start = int(style.location);
    range.length = int(style.length);
    range.format = format;
    setTextFormats(edit, {range});
}
} // namespace

// A line edit draws formats over ranges of its text only as input-method formats, which count
// from the caret; the text, the caret and the selection are not touched.
void setTextFormats(QLineEdit* edit, const QList<QTextLayout::FormatRange>& ranges)
{
    QList<QInputMethodEvent::Attribute> attributes;
    for (const QTextLayout::FormatRange& range : ranges)
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                       range.start - edit->cursorPosition(), range.length,
                                                       range.format));
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(edit, &event);
    edit->setProperty(kFormatsProperty, QVariant::fromValue(ranges));
}

QList<QTextLayout::FormatRange> textFormats(const QLineEdit* edit)
{
    return edit->property(kFormatsProperty).value<QList<QTextLayout::FormatRange>>();
}

void setErrorColours(QLineEdit* edit, qsizetype errorStart, const QColor& errorColor, qsizetype length)
{
    QList<QTextLayout::FormatRange> ranges;
    QTextLayout::FormatRange normal;
    normal.start = 0;
    normal.length = int(errorStart);
    normal.format.setForeground(NamedColors::textNormal().Resolve());
    ranges.append(normal);
    if (errorStart < length)
    {
        QTextLayout::FormatRange failing;
        failing.start = int(errorStart);
        failing.length = int(length - errorStart);
        failing.format.setForeground(errorColor);
        ranges.append(failing);
    }
    setTextFormats(edit, ranges);
}

QColor DisplayResultColor(CalculateErrorType errorState)
{
    switch (errorState)
    {
    case CalculateErrorType::kNone:
        return NamedColors::textDull().Resolve();
    // A variable that does not exist (yet) is a warning: the calculation may well be right.
    case CalculateErrorType::kUndefinedVariable:
    case CalculateErrorType::kUndefinedLocalVariable:
        return NamedColors::textWarning().Resolve();
    default:
        return NamedColors::textError().Resolve();
    }
}

void setDisplayResult(QVTextField* field, const QString& result, bool message, CalculateErrorType errorState)
{
    field->setStringValue(QStringLiteral("→ ") + result);
    field->setTextColor(NamedColors::textNormal().Resolve());
    const DisplayResultStyle style{DisplayResultColor(errorState), message, 2, result.size()};
    field->setProperty(kStyleProperty, QVariant::fromValue(QVariantList{style.color, style.slanted,
                                                                        qint64(style.location), qint64(style.length)}));
    ApplyFormat(field->lineEdit(), style);
}

std::optional<DisplayResultStyle> displayResultStyle(const QVTextField* field)
{
    const QVariantList stored = field->property(kStyleProperty).toList();
    if (stored.size() != 4)
        return std::nullopt;
    return DisplayResultStyle{stored[0].value<QColor>(), stored[1].toBool(), stored[2].toLongLong(),
                              stored[3].toLongLong()};
}

void qvr_safeSetPlainText(QVTextView* view, const std::optional<QString>& text, const std::optional<QFont>& font,
                          const std::optional<QColor>& color)
{
    if (!text)
        QVAssertFailed("text");
    if (!font)
        QVAssertFailed("font");
    if (!color)
        QVAssertFailed("color");
    const QFont useFont = font ? *font : QApplication::font();
    const QColor useColor = color ? *color : QColor(Qt::black);
    QPlainTextEdit* edit = view->textEdit();
    edit->setFont(useFont);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, useColor);
    edit->setPalette(palette);
    view->setString(text.value_or(QString()));
    QTextCharFormat format;
    format.setFont(useFont);
    format.setForeground(useColor);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    edit->setCurrentCharFormat(format);
}
} // namespace qvr

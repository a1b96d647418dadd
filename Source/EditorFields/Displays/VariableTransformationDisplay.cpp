#include "EditorFields/Displays/VariableTransformationDisplay.h"

#include <QPlainTextEdit>

#include "Actions/Framework/VariableTransformationAction.h"
#include "Defines/QVVariables.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Tokens/Calculate.h"

namespace
{
QVTextColor TextColor(const QColor& color)
{
    return QVTextColor::RGB(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()), float(color.alphaF()));
}

QVTextAttributes Coloured(const QColor& color, bool italic = false)
{
    QVTextAttributes attributes;
    attributes.foreground = TextColor(color);
    attributes.italic = italic;
    return attributes;
}
} // namespace

VariableTransformationDisplay::VariableTransformationDisplay(QVTextView* view, QObject* parent)
    : QObject(parent), mView(view)
{
    if (mView)
        mView->setEditable(false);
}

void VariableTransformationDisplay::updateVariableTransformationDisplay()
{
    const VariableTransformationAction* action = i_delegate ? i_delegate->variableTransformationDisplayAction(this) : nullptr;
    if (!action)
        return;
    const bool previousError = i_error;
    const CalculateError previousPos = i_errorPos;
    i_error = false;
    i_errorPos = CalculateError();

    std::optional<QString> value;
    if (const std::optional<QString> variable = action->GetVariable())
        value = QVVariables::GetConcealPassword(QVVariables::kNullInstance, *variable);
    else if (const QString shown = action->GetVariableValue(); !shown.isNull())
        value = shown;

    std::optional<QString> result = action->GetTransformationResult(&i_errorPos, nullptr, nullptr);
    i_error = !result.has_value();
    if (i_error)
        result = value.value_or(QString());

    const QString resultSummary = qvr::qvr_summaryText(*result, kSummaryLength);
    QVStyledText text;
    const QColor dull = NamedColors::textDull().Resolve();
    const QColor resultColour = i_error ? Calculate::ColorForError(i_errorPos.type, false).Resolve() : dull;
    if (value)
    {
        const QString left = qvr::qvr_summaryText(*value, kSummaryLength);
        if (left.isEmpty())
            text.Append(QStringLiteral("empty"), Coloured(dull, true));
        else
            text.Append(left, Coloured(dull));
        text.Append(QStringLiteral(" → "), Coloured(NamedColors::textNormal().Resolve()));
    }
    text.Append(resultSummary, Coloured(resultColour));
    mText = text;
    if (mView)
        QVStyledTextDocument::SetDocument(*mView->textEdit()->document(), mText);

    if (i_error != previousError || i_errorPos.type != previousPos.type || i_errorPos.position != previousPos.position)
        i_delegate->variableTransformationDisplayErrorChanged(this);
}

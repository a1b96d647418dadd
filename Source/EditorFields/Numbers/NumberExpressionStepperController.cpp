#include "EditorFields/Numbers/NumberExpressionStepperController.h"

#include <QLineEdit>

#include "EditorFields/TextFieldEditor.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Without a stepper a field takes any number a pane could want, and decimals as plain numbers.
constexpr int64_t kNoStepperMinimum = -99999;
constexpr int64_t kNoStepperMaximum = 99999;

// Steppers and sliders both carry their bounds as these properties.
double StepperBound(const QVControl* stepper, const char* name)
{
    return stepper->property(name).toDouble();
}

QString DisplayTextForError(CalculateErrorType kind, const std::optional<QString>& result)
{
    switch (kind)
    {
    case CalculateErrorType::kSyntaxError:
        return qvr::localized(QStringLiteral("NumberCalculationInvalid"));
    case CalculateErrorType::kTokenTextError:
    case CalculateErrorType::kUndefinedVariable:
        return qvr::localized(QStringLiteral("NumberCalculationCurrentlyInvalid"));
    case CalculateErrorType::kUndefinedLocalVariable:
        return qvr::localized(QStringLiteral("NumberCalculationUnavailableInEditor"));
    case CalculateErrorType::kNone:
        break;
    }
    return result.value_or(QString());
}
} // namespace

NumberExpressionStepperController::NumberExpressionStepperController(NumberExpressionStepperProtocol* delegate,
                                                                     QVTextField* text, QVControl* stepper,
                                                                     QVTextField* prefix)
    : mDelegate(delegate), mText(text), mStepper(stepper), mPrefix(prefix)
{
    if (text)
    {
        text->setTarget(this);
        text->setAction("doNumberTextChanged:");
    }
    if (stepper)
    {
        stepper->setTarget(this);
        stepper->setAction("doNumberStepperChanged:");
    }
}

void NumberExpressionStepperController::setTrailingDisclosure(QVView* button, QVTextField* count)
{
    mTrailingDisclosure = button;
    mTrailingDisclosureCount = count;
}

void NumberExpressionStepperController::setCalculationDisplay(QVView* container, QVTextField* display)
{
    mDisplayContainer = container;
    mDisplay = display;
}

int64_t NumberExpressionStepperController::minimum() const
{
    return mStepper ? int64_t(StepperBound(mStepper, "minValue")) : kNoStepperMinimum;
}

int64_t NumberExpressionStepperController::maximum() const
{
    return mStepper ? int64_t(StepperBound(mStepper, "maxValue")) : kNoStepperMaximum;
}

QString NumberExpressionStepperController::FieldText() const
{
    return mText ? mText->stringValue() : QString();
}

bool NumberExpressionStepperController::IsExpanded() const
{
    return mExpansion && mExpansion->expanded();
}

void NumberExpressionStepperController::ShowStepperValue()
{
    if (mText && mStepper)
        mText->setStringValue(QString::number(mStepper->intValue()));
}

void NumberExpressionStepperController::SelectTextWhenEditing()
{
    if (mText && mText->lineEdit()->hasFocus())
        mText->lineEdit()->selectAll();
}

void NumberExpressionStepperController::setMinimum(int64_t value)
{
    if (!mStepper)
        return;
    const int64_t before = mStepper->intValue();
    mStepper->setProperty("minValue", double(value));
    if (!IsExpanded() && before < value)
    {
        mStepper->setIntValue(value);
        ShowStepperValue();
        SelectTextWhenEditing();
    }
}

void NumberExpressionStepperController::setMaximum(int64_t value)
{
    if (!mStepper)
        return;
    const int64_t before = mStepper->intValue();
    mStepper->setProperty("maxValue", double(value));
    if (!IsExpanded() && before > value)
    {
        mStepper->setIntValue(value);
        ShowStepperValue();
        SelectTextWhenEditing();
    }
}

void NumberExpressionStepperController::checkExpand(bool animate)
{
    if (!mExpansion || mExpansion->expanded())
        return;
    // A field with a stepper counts in whole steps, so only it sends decimals to the expansion.
    static const QString kInteger = QStringLiteral("^-?[0-9]*$");
    static const QString kDecimal = QStringLiteral("^-?[0-9]*[.]?[0-9]*$");
    if (!qvr::isMatchedByRegex(FieldText(), mStepper ? kInteger : kDecimal))
        mExpansion->setExpanded(true, animate);
}

void NumberExpressionStepperController::doNumberTextChanged(QObject*)
{
    const QString text = FieldText();
    ExpandAndShowResult(true);
    if (IsExpanded())
    {
        if (mDelegate)
            mDelegate->numberExpressionStepperValueChangedTo(this, text);
        return;
    }
    const int32_t value = qvr::qvr_intValue(text);
    if (minimum() <= value && value <= maximum())
    {
        if (mStepper)
            mStepper->setIntValue(value);
        if (mDelegate)
            mDelegate->numberExpressionStepperValueChangedTo(this, text);
        return;
    }
    XErrorBeep("Number out of range");
    ShowStepperValue();
}

void NumberExpressionStepperController::doNumberStepperChanged(QObject*)
{
    ShowStepperValue();
    if (mText)
        mText->lineEdit()->selectAll();
    if (mDelegate)
        mDelegate->numberExpressionStepperValueChangedTo(this, FieldText());
    updateCalculationDisplay();
}

void NumberExpressionStepperController::setNumberValue(const QString& text)
{
    if (mText)
    {
        // A line edit keeps its colours when its text is replaced: coloured first, the stored
        // text is laid out once, not again for its colours.
        Evaluation ahead = Evaluate(text);
        ColourFor(ahead);
        mText->setStringValue(text);
        if (FieldText() == ahead.text)
            mColouredAhead = std::move(ahead);
    }
    if (mStepper)
        mStepper->setIntValue(qvr::qvr_intValue(text));
    if (mDisplayContainer)
        RyViewAnimation::setHiddenBySliding(true, mDisplayContainer, false);
    ExpandAndShowResult(false);
    mColouredAhead.reset();
}

void NumberExpressionStepperController::ExpandAndShowResult(bool animate)
{
    // A single field that widens shows its result at once: the text is evaluated and coloured
    // then, and need not be again.
    mDisplayUpdated = false;
    checkExpand(animate);
    if (!mDisplayUpdated)
        updateCalculationDisplay();
}

NumberExpressionStepperController::Evaluation NumberExpressionStepperController::Evaluate(const QString& text)
{
    Evaluation evaluation;
    evaluation.text = text;
    evaluation.result = Calculate::Calculate(text, &evaluation.error);
    return evaluation;
}

void NumberExpressionStepperController::updateCalculationDisplay()
{
    mDisplayUpdated = true;
    const QString text = FieldText();
    const bool coloured = mColouredAhead && mColouredAhead->text == text;
    const Evaluation evaluation = coloured ? *mColouredAhead : Evaluate(text);
    const std::optional<QString>& result = evaluation.result;
    const CalculateError& error = evaluation.error;
    mError = !result;
    const int32_t kind = int32_t(error.type);
    if (kind == 0 && !result)
        QVAssertFailed("!i_error and result");
    if (kind >= 1 && kind <= 4 && result)
        QVAssertFailed("i_error and !result");

    if (mExpansion && mExpansion->displayCalculation() && mDisplay)
        qvr::setDisplayResult(mDisplay, DisplayTextForError(error.type, result), error.type);

    if (!result && error.position > uint64_t(text.size()))
    {
        QVAssertFailed("false");
        return;
    }
    if (!coloured)
        ColourFor(evaluation);
}

void NumberExpressionStepperController::ColourFor(const Evaluation& evaluation)
{
    const qsizetype length = evaluation.text.size();
    if (evaluation.result)
        Colour(length, QColor(), length);
    else if (evaluation.error.position <= uint64_t(length))
        Colour(qsizetype(evaluation.error.position), Calculate::ColorForError(evaluation.error.type, false).Resolve(),
               length);
}

void NumberExpressionStepperController::Colour(qsizetype errorStart, const QColor& errorColor, qsizetype length)
{
    if (!mText)
        return;
    mErrorRange.reset();
    if (errorStart < length)
        mErrorRange = ColorRange{errorStart, errorColor};
    qvr::setErrorColours(mText->lineEdit(), errorStart, errorColor, length);
}

void NumberExpressionStepperController::setPrefixArrowStyle(ArrowString::Style style)
{
    if (mPrefix)
        mPrefix->setStringValue(ArrowString::String(style));
}

void NumberExpressionStepperController::setPartsHidden(bool hide)
{
    for (QWidget* view : {static_cast<QWidget*>(mText.data()), static_cast<QWidget*>(mPrefix.data()),
                          static_cast<QWidget*>(mStepper.data()), static_cast<QWidget*>(mTrailingText.data())})
        if (view)
            view->setHidden(hide);
}

void NumberExpressionStepperController::setHidden(bool hide)
{
    if (mExpansion)
        mExpansion->setHidden(hide);
}

bool NumberExpressionStepperController::isHidden() const
{
    return mExpansion && mExpansion->isHidden();
}

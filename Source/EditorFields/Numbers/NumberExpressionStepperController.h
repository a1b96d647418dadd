// A numeric field of an editor pane that takes a plain number or a calculation. A plain number
// stays within the stepper's range and keeps the stepper in step; a calculation asks the group's
// expansion controller for room, is evaluated for display only and coloured from where it
// fails. The owner hears of every accepted change as the field's text, so it stores numbers and
// calculations alike and never an evaluated value. Every view and collaborator is held weakly:
// the layout or the owner keeps them. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QObject>
#include <QPointer>

#include "EditorFields/Numbers/NumberExpressionStepperProtocol.h"
#include "Utility/Text/ArrowString.h"
#include "Utility/Tokens/Calculate.h"

class QVControl;
class QVTextField;
class QVView;

class NumberExpressionStepperController : public QObject
{
    Q_OBJECT
public:
    // `stepper` is any control with minValue and maxValue (a stepper or a slider) or none.
    NumberExpressionStepperController(NumberExpressionStepperProtocol* delegate, QVTextField* text,
                                      QVControl* stepper, QVTextField* prefix = nullptr);

    QVTextField* text() const { return mText; }
    QVControl* stepper() const { return mStepper; }
    QVTextField* prefixText() const { return mPrefix; }
    QVView* trailingText() const { return mTrailingText; }
    void setTrailingText(QVView* view) { mTrailingText = view; }
    QVView* trailingDisclosure() const { return mTrailingDisclosure; }
    QVTextField* trailingDisclosureCount() const { return mTrailingDisclosureCount; }
    void setTrailingDisclosure(QVView* button, QVTextField* count);
    QVView* calculationDisplayContainer() const { return mDisplayContainer; }
    QVTextField* calculationDisplay() const { return mDisplay; }
    void setCalculationDisplay(QVView* container, QVTextField* display);

    NumberExpressionStepperProtocol* delegate() const { return mDelegate; }
    void setDelegate(NumberExpressionStepperProtocol* delegate) { mDelegate = delegate; }
    NumberExpressionStepperExpansionProtocol* expansionController() const { return mExpansion; }
    void setExpansionController(NumberExpressionStepperExpansionProtocol* controller) { mExpansion = controller; }

    // The stepper's bounds as whole numbers; ±99999 without a stepper.
    int64_t minimum() const;
    int64_t maximum() const;
    // Moves a bound of the stepper; a narrow field whose value falls outside shows the bound
    // (the owner is not told). Nothing without a stepper.
    void setMinimum(int64_t value);
    void setMaximum(int64_t value);

    // Shows a stored value: a stored calculation widens the group at once.
    void setNumberValue(const QString& text);
    Q_INVOKABLE void doNumberTextChanged(QObject* sender);
    Q_INVOKABLE void doNumberStepperChanged(QObject* sender);
    // Asks for room when the text is not a plain number.
    void checkExpand(bool animate);
    void updateCalculationDisplay();
    // The periodic refresh of visible panes: results that read variables stay current.
    void actionListUpdaterUpdate() { updateCalculationDisplay(); }

    void setPrefixArrowStyle(ArrowString::Style style);
    // Field, prefix, stepper and trailing view at once, without animation.
    void setPartsHidden(bool hide);
    void setHidden(bool hide);
    bool isHidden() const;
    QVTextField* desiredFirstResponder() const { return mText; }

    // Whether the last evaluation gave no result.
    bool error() const { return mError; }
    // Where the text is coloured other than normal: from `start` to the end, in `color`.
    struct ColorRange
    {
        qsizetype start = 0;
        QColor color;
    };
    const std::optional<ColorRange>& errorColorRange() const { return mErrorRange; }

private:
    QString FieldText() const;
    bool IsExpanded() const;
    void ShowStepperValue();
    void SelectTextWhenEditing();
    // Widens the field for a calculation, then shows the text's result unless the widening did.
    void ExpandAndShowResult(bool animate);
    // A text and what it evaluates to.
    struct Evaluation
    {
        QString text;
        std::optional<QString> result;
        CalculateError error;
    };
    static Evaluation Evaluate(const QString& text);
    // Normal up to the error position, in the error's colour from there to the end.
    void ColourFor(const Evaluation& evaluation);
    void Colour(qsizetype errorStart, const QColor& errorColor, qsizetype length);

    NumberExpressionStepperProtocol* mDelegate;
    NumberExpressionStepperExpansionProtocol* mExpansion = nullptr;
    QPointer<QVTextField> mText;
    QPointer<QVControl> mStepper;
    QPointer<QVTextField> mPrefix;
    QPointer<QVView> mTrailingText;
    QPointer<QVView> mTrailingDisclosure;
    QPointer<QVTextField> mTrailingDisclosureCount;
    QPointer<QVView> mDisplayContainer;
    QPointer<QVTextField> mDisplay;
    bool mError = false;
    // Set by every evaluation, so a change evaluates its text once.
    bool mDisplayUpdated = false;
    // While a stored value goes in: its evaluation, whose colours the field already has.
    std::optional<Evaluation> mColouredAhead;
    std::optional<ColorRange> mErrorRange;
};

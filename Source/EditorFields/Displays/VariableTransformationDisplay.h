// Below the fields of an action that computes a new value for a variable: the variable's value
// now and the value the action would produce now, joined by an arrow, the result in the error
// colour when the computation fails. Computed in the editor; passwords stay concealed; each side
// is cut to a summary of 200 characters. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "HIFramework/QVTextView.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Tokens/CalculationEngine.h"

class VariableTransformationAction;
class VariableTransformationDisplay;

class VariableTransformationDisplayProtocol
{
public:
    virtual ~VariableTransformationDisplayProtocol() = default;
    virtual const VariableTransformationAction* variableTransformationDisplayAction(
        VariableTransformationDisplay* display) = 0;
    // Told when the error flag or the error position changed (none: not implemented).
    virtual void variableTransformationDisplayErrorChanged(VariableTransformationDisplay*) {}
};

class VariableTransformationDisplay : public QObject
{
    Q_OBJECT
public:
    // The view shows the text read-only.
    explicit VariableTransformationDisplay(QVTextView* view, QObject* parent = nullptr);

    QVTextView* view() const { return mView; }
    VariableTransformationDisplayProtocol* delegate() const { return i_delegate; }
    void setDelegate(VariableTransformationDisplayProtocol* delegate) { i_delegate = delegate; }
    bool error() const { return i_error; }
    const CalculateError& errorPos() const { return i_errorPos; }
    // What the view shows.
    const QVStyledText& displayText() const { return mText; }

    void actionListUpdaterUpdate() { updateVariableTransformationDisplay(); }
    void updateVariableTransformationDisplay();

    static constexpr qsizetype kSummaryLength = 200;

private:
    QPointer<QVTextView> mView;
    VariableTransformationDisplayProtocol* i_delegate = nullptr;
    bool i_error = false;
    CalculateError i_errorPos;
    QVStyledText mText;
};

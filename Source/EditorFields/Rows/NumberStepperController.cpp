#include "EditorFields/Rows/NumberStepperController.h"

#include <QLineEdit>

#include "HIFramework/QVControl.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "EditorFields/Rows/StepperTextEntry.h"
#include "XCAF/XNotificationCenter.h"

NumberStepperController::NumberStepperController(QVTextField* text, QVControl* stepper)
{
    setTextField(text);
    setStepperField(stepper);
}

void NumberStepperController::setTextField(QVTextField* text)
{
    mText = text;
    if (text)
    {
        text->setTarget(this);
        text->setAction("doNumberTextChanged:");
    }
}

void NumberStepperController::setStepperField(QVControl* stepper)
{
    mStepper = stepper;
    if (stepper)
    {
        stepper->setTarget(this);
        stepper->setAction("doNumberStepperChanged:");
    }
}

void NumberStepperController::setNumberValue(int64_t value)
{
    if (mStepper)
        mStepper->setIntValue(value);
    if (mText)
        qvr::setTextIntegerValue(mText, value);
}

int64_t NumberStepperController::numberValue() const
{
    return mStepper ? mStepper->intValue() : 0;
}

int64_t NumberStepperController::minimum() const
{
    return int64_t(StepperTextEntry::Minimum(mStepper));
}

int64_t NumberStepperController::maximum() const
{
    return int64_t(StepperTextEntry::Maximum(mStepper));
}

void NumberStepperController::setMinimum(int64_t value)
{
    SetBound("minValue", value, true);
}

void NumberStepperController::setMaximum(int64_t value)
{
    SetBound("maxValue", value, false);
}

void NumberStepperController::SetBound(const char* name, int64_t value, bool raising)
{
    if (!mStepper)
        return;
    const int64_t before = mStepper->intValue();
    mStepper->setProperty(name, double(value));
    if (raising ? before >= value : before <= value)
        return;
    mStepper->setIntValue(value);
    if (!mText)
        return;
    qvr::setTextIntegerValue(mText, value);
    if (qvr::isOrOwnsFirstResponder(mText))
        mText->lineEdit()->selectAll();
}

bool NumberStepperController::isHidden() const
{
    return mText && mText->isHidden();
}

void NumberStepperController::setHidden(bool hidden)
{
    if (mText)
        mText->setHidden(hidden);
    if (mStepper)
        mStepper->setHidden(hidden);
}

void NumberStepperController::doNumberTextChanged(QObject*)
{
    if (StepperTextEntry::TakeText(mText, mStepper, true))
        postNumberStepperChanged();
}

void NumberStepperController::doNumberStepperChanged(QObject*)
{
    StepperTextEntry::ShowStepperValueSelected(mText, mStepper);
    postNumberStepperChanged();
}

void NumberStepperController::postNumberStepperChanged()
{
    XNotificationCenter::PostApplicationInternalNotification(QString::fromLatin1(kChangedNotification),
                                                             QVariant::fromValue(static_cast<QObject*>(this)));
}

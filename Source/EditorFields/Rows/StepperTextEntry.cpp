#include "EditorFields/Rows/StepperTextEntry.h"

#include <QLineEdit>

#include "HIFramework/QVControl.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVTextField.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace StepperTextEntry
{
double Minimum(const QVControl* stepper)
{
    return stepper ? stepper->property("minValue").toDouble() : 0;
}

double Maximum(const QVControl* stepper)
{
    return stepper ? stepper->property("maxValue").toDouble() : 0;
}

bool TakeText(QVTextField* text, QVControl* stepper, bool acceptLoneMinus)
{
    if (!text || !stepper)
        return false;
    const QString typed = text->stringValue();
    if (typed.isEmpty())
        return false;
    const int32_t value = qvr::qvr_intValue(typed);
    if (value < Minimum(stepper) || value > Maximum(stepper))
    {
        XErrorBeep("Number out of range");
        qvr::setTextIntegerValue(text, stepper->intValue());
        return false;
    }
    const bool loneMinus = acceptLoneMinus && typed == QStringLiteral("-");
    if (!loneMinus && typed != QString::number(value))
    {
        XErrorBeep("Invalid number");
        qvr::setTextIntegerValue(text, value);
        text->lineEdit()->selectAll();
    }
    if (value == stepper->intValue())
        return false;
    stepper->setIntValue(value);
    return true;
}

void ShowStepperValueSelected(QVTextField* text, QVControl* stepper)
{
    if (!text || !stepper)
        return;
    qvr::setTextIntegerValue(text, stepper->intValue());
    text->lineEdit()->selectAll();
}
} // namespace StepperTextEntry

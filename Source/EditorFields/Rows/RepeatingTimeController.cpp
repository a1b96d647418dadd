#include "EditorFields/Rows/RepeatingTimeController.h"

#include <cmath>

#include "HIFramework/QVControl.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "EditorFields/Rows/StepperTextEntry.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
enum Unit : int64_t
{
    kHundredths = 0,
    kSeconds = 1,
    kMinutes = 2,
    kHours = 3,
};
} // namespace

RepeatingTimeController::RepeatingTimeController(QVPopUpButton* units, QVTextField* text, QVControl* stepper)
{
    setUnitsMenu(units);
    setText(text);
    setStepper(stepper);
}

void RepeatingTimeController::setUnitsMenu(QVPopUpButton* units)
{
    mUnits = units;
    if (units)
    {
        units->setTarget(this);
        units->setAction("doRepeatingUnitsChanged:");
    }
}

void RepeatingTimeController::setText(QVTextField* text)
{
    mText = text;
    if (text)
    {
        text->setTarget(this);
        text->setAction("doRepeatingTextChanged:");
    }
}

void RepeatingTimeController::setStepper(QVControl* stepper)
{
    mStepper = stepper;
    if (stepper)
    {
        stepper->setTarget(this);
        stepper->setAction("doRepeatingStepperChanged:");
    }
}

int64_t RepeatingTimeController::SelectedUnit() const
{
    const QVMenuItem* item = mUnits ? mUnits->selectedItem() : nullptr;
    return item ? item->tag() : kSeconds;
}

bool RepeatingTimeController::OffersUnit(int64_t tag) const
{
    return mUnits && mUnits->menu()->itemWithTag(tag);
}

double RepeatingTimeController::repeatTime() const
{
    const auto count = mStepper ? int32_t(mStepper->intValue()) : 0;
    switch (SelectedUnit())
    {
    case kHundredths:
        return count / 100.0;
    case kMinutes:
        return count * 60.0;
    case kHours:
        return count * 3600.0;
    default:
        return count;
    }
}

void RepeatingTimeController::setRepeatTime(double seconds)
{
    const double whole = std::round(seconds);
    int64_t count = 0;
    int64_t unit = kSeconds;
    if (OffersUnit(kHundredths) && std::fabs(seconds - whole) > 0.005)
    {
        count = int64_t(std::round(seconds * 100));
        unit = kHundredths;
    }
    else if (whole == 0)
        count = 1;
    else
    {
        const auto s = int64_t(whole);
        if (s % 3600 == 0)
            count = s / 3600, unit = kHours;
        else if (s % 60 == 0)
            count = s / 60, unit = kMinutes;
        else
            count = s;
    }
    if (mStepper)
        mStepper->setIntValue(count);
    if (mText)
        qvr::setTextIntegerValue(mText, count);
    if (mUnits)
        if (QVMenuItem* item = mUnits->menu()->itemWithTag(unit))
            mUnits->selectItemAtIndex(int(mUnits->menu()->items().indexOf(item)));
}

void RepeatingTimeController::doRepeatingTextChanged(QObject*)
{
    if (StepperTextEntry::TakeText(mText, mStepper, false))
        postRepeatingTimeChanged();
}

void RepeatingTimeController::doRepeatingStepperChanged(QObject*)
{
    StepperTextEntry::ShowStepperValueSelected(mText, mStepper);
    postRepeatingTimeChanged();
}

void RepeatingTimeController::doRepeatingUnitsChanged(QObject*)
{
    postRepeatingTimeChanged();
}

void RepeatingTimeController::postRepeatingTimeChanged()
{
    XNotificationCenter::PostApplicationInternalNotification(QString::fromLatin1(kChangedNotification),
                                                             QVariant::fromValue(static_cast<QObject*>(this)));
}

// The typed-count rule that the interval and number widgets share: a count the user types
// reaches the stepper only when it is a whole number within the stepper's bounds. Text out of
// range is refused with a beep and the stepper's value shown again; text that only starts with a
// number is replaced by that number, selected, with a beep. The stepper is any control with the
// properties minValue and maxValue (a stepper or a slider). Main thread only.
#pragma once

class QVControl;
class QVTextField;

namespace StepperTextEntry
{
// Takes the field's text into the stepper; true when the stepper's value changed. With
// `acceptLoneMinus`, a text that is exactly "-" is taken as 0 without rewriting the field (the
// user is starting a negative number).
bool TakeText(QVTextField* text, QVControl* stepper, bool acceptLoneMinus);
// Shows the stepper's value in the field and selects it, as after a click on the stepper.
void ShowStepperValueSelected(QVTextField* text, QVControl* stepper);
double Minimum(const QVControl* stepper);
double Maximum(const QVControl* stepper);
} // namespace StepperTextEntry

// A repeat interval of a trigger editor: a whole count in a text field and a stepper, and a
// unit chosen by item tag in a pop-up (0 hundredths, where the layout offers them; 1 seconds;
// 2 minutes; 3 hours). The value is a duration in seconds. Every change the user makes posts
// "RepeatingTimeChangedNotification" (in-process, the widget as object); values set by the host
// post nothing. The stepper is any control with minValue and maxValue. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

class QVControl;
class QVPopUpButton;
class QVTextField;
class QVView;

class RepeatingTimeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(QVPopUpButton* i_unitsMenu READ unitsMenu WRITE setUnitsMenu)
    Q_PROPERTY(QVTextField* i_text READ text WRITE setText)
    Q_PROPERTY(QVControl* i_stepper READ stepper WRITE setStepper)
public:
    static constexpr const char* kChangedNotification = "RepeatingTimeChangedNotification";

    Q_INVOKABLE RepeatingTimeController() = default;
    RepeatingTimeController(QVPopUpButton* units, QVTextField* text, QVControl* stepper);

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    QVPopUpButton* unitsMenu() const { return mUnits; }
    void setUnitsMenu(QVPopUpButton* units);
    QVTextField* text() const { return mText; }
    void setText(QVTextField* text);
    QVControl* stepper() const { return mStepper; }
    void setStepper(QVControl* stepper);

    void setRepeatTime(double seconds);
    double repeatTime() const;

    Q_INVOKABLE void doRepeatingTextChanged(QObject* sender);
    Q_INVOKABLE void doRepeatingStepperChanged(QObject* sender);
    Q_INVOKABLE void doRepeatingUnitsChanged(QObject* sender);

    QVTextField* desiredFirstResponder() const { return mText; }

private:
    int64_t SelectedUnit() const;
    bool OffersUnit(int64_t tag) const;
    void postRepeatingTimeChanged();

    QPointer<QVView> mView;
    QPointer<QVPopUpButton> mUnits;
    QPointer<QVTextField> mText;
    QPointer<QVControl> mStepper;
};

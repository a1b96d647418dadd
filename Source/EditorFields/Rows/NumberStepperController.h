// A whole number of an editor pane: a text field and a stepper whose bounds are the number's.
// Every change the user makes posts "NumberStepperChangedNotification" (in-process, the widget
// as object); values and bounds set by the host post nothing. A lone "-" is taken as 0 while the
// user starts a negative number. Both views are held weakly (the layout keeps them); the stepper
// is any control with minValue and maxValue. Main thread only.
#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>

class QVControl;
class QVTextField;
class QVView;

class NumberStepperController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(QVTextField* i_text READ textField WRITE setTextField)
    Q_PROPERTY(QVControl* i_stepper READ stepperField WRITE setStepperField)
public:
    static constexpr const char* kChangedNotification = "NumberStepperChangedNotification";

    Q_INVOKABLE NumberStepperController() = default;
    NumberStepperController(QVTextField* text, QVControl* stepper);

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    QVTextField* textField() const { return mText; }
    void setTextField(QVTextField* text);
    QVControl* stepperField() const { return mStepper; }
    void setStepperField(QVControl* stepper);

    void setNumberValue(int64_t value);
    int64_t numberValue() const;
    int64_t minimum() const;
    void setMinimum(int64_t value);
    int64_t maximum() const;
    void setMaximum(int64_t value);

    bool isHidden() const;
    void setHidden(bool hidden);

    Q_INVOKABLE void doNumberTextChanged(QObject* sender);
    Q_INVOKABLE void doNumberStepperChanged(QObject* sender);

    QVTextField* desiredFirstResponder() const { return mText; }

private:
    void SetBound(const char* name, int64_t value, bool raising);
    void postNumberStepperChanged();

    QPointer<QVView> mView;
    QPointer<QVTextField> mText;
    QPointer<QVControl> mStepper;
};

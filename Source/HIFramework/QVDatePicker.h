// A date picker: a field of the date, the time of day or both, in its own time zone (local
// unless set). Its value is the moment it shows, a QDateTime; the elements only choose which
// parts can be seen and changed. Main thread only.
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include "HIFramework/QVControl.h"

class QDateTimeEdit;

class QVDatePicker : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(int datePickerElements READ datePickerElements WRITE setDatePickerElements)
public:
    // Element flags; hour-minute-second includes hour-minute.
    enum Elements : int
    {
        HourMinute = 0x000c,
        HourMinuteSecond = 0x000e,
        YearMonthDay = 0x00e0,
    };

    explicit QVDatePicker(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    int datePickerElements() const { return mElements; }
    void setDatePickerElements(int elements);
    const QTimeZone& timeZone() const { return mTimeZone; }
    void setTimeZone(const QTimeZone& zone);
    QDateTime dateValue() const;
    void setDateValue(const QDateTime& date);

    QVariant objectValue() const override { return dateValue(); }
    void setObjectValue(const QVariant& value) override { setDateValue(value.toDateTime()); }
    QString stringValue() const override;

    QDateTimeEdit* editor() const { return mEdit; }
    bool acceptsFirstResponder() const override { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QDateTimeEdit* mEdit;
    int mElements = YearMonthDay | HourMinuteSecond;
    QTimeZone mTimeZone = QTimeZone::systemTimeZone();
};

#include "HIFramework/QVDatePicker.h"

#include <QDateTimeEdit>

QVDatePicker::QVDatePicker(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mEdit(new QDateTimeEdit(this))
{
    mEdit->setGeometry(rect());
    // The editor only carries wall-clock fields; UTC has no gaps or repeats to shift them.
    mEdit->setTimeSpec(Qt::UTC);
    // Dates before 1752 too, which Qt's editor refuses by default.
    mEdit->setMinimumDateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    setFocusProxy(mEdit);
    setDatePickerElements(mElements);
    connect(mEdit, &QDateTimeEdit::editingFinished, this, [this] { UserChangedValue(); });
}

void QVDatePicker::setDatePickerElements(int elements)
{
    mElements = elements;
    QStringList parts;
    if (elements & YearMonthDay)
        parts << QStringLiteral("yyyy-MM-dd");
    if ((elements & HourMinuteSecond) == HourMinuteSecond)
        parts << QStringLiteral("HH:mm:ss");
    else if (elements & HourMinute)
        parts << QStringLiteral("HH:mm");
    mEdit->setDisplayFormat(parts.join(QLatin1Char(' ')));
}

void QVDatePicker::setTimeZone(const QTimeZone& zone)
{
    const QDateTime shown = dateValue();
    mTimeZone = zone;
    setDateValue(shown);
}

QDateTime QVDatePicker::dateValue() const
{
    // The editor keeps wall-clock fields; they are read in the picker's own zone.
    const QDateTime wall = mEdit->dateTime();
    return QDateTime(wall.date(), wall.time(), mTimeZone);
}

void QVDatePicker::setDateValue(const QDateTime& date)
{
    const QDateTime inZone =
        date.isValid() ? date.toTimeZone(mTimeZone) : QDateTime::currentDateTime().toTimeZone(mTimeZone);
    mEdit->setDateTime(QDateTime(inZone.date(), inZone.time(), Qt::UTC));
    NoteValueSetByProgram();
}

QString QVDatePicker::stringValue() const
{
    return mEdit->text();
}

void QVDatePicker::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mEdit->setGeometry(rect());
}

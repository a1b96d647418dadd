#include "HIFramework/QVDatePicker.h"

#include <QDateTimeEdit>
#include <QTimeZone>

QVDatePicker::QVDatePicker(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mEdit(new QDateTimeEdit(this))
{
    mEdit->setGeometry(rect());
    // The editor only carries wall-clock fields; UTC has no gaps or repeats to shift them.
    mEdit->setTimeSpec(Qt::UTC);
    // Dates before 1752 too, which Qt's editor refuses by default. The bounds are set together
    // and in UTC: a lone minimum in local time becomes the start of 1970 in the user's zone, and
    // east or west of UTC that cuts hours off 1 January 1970, the day time-of-day pickers hold.
    mEdit->setDateTimeRange(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()),
                            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()));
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

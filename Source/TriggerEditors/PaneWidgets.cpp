#include "TriggerEditors/PaneWidgets.h"

#include <QPointer>
#include <QTimeZone>

#include "HIFramework/QVDatePicker.h"
#include "Triggers/TTriggerTimes.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace PaneWidgets
{
void ShowTimeOfDay(QVDatePicker* picker, int hour, int minutes)
{
    if (!picker)
        return;
    const auto wrapped = [](int value, int modulus) { return ((value % modulus) + modulus) % modulus; };
    picker->setTimeZone(QTimeZone::utc());
    picker->setDateValue(
        QDateTime(QDate(1970, 1, 1), QTime(wrapped(hour, 24), wrapped(minutes, 60)), QTimeZone::utc()));
}

std::pair<int8_t, int8_t> TimeOfDay(const QVDatePicker& picker)
{
    constexpr qint64 kDay = 86400;
    const qint64 seconds = ((picker.dateValue().toSecsSinceEpoch() % kDay) + kDay) % kDay;
    return {int8_t(seconds / 3600), int8_t(seconds % 3600 / 60)};
}

uint16_t WeekdayBits(uint16_t bits)
{
    QVAssertText(bits == (bits & kTimeDayOfWeekMaskAll), "bits == (bits&kMaskAll)");
    return bits & kTimeDayOfWeekMaskAll;
}

void HearChanges(const QObject* pane, const QObject* widget, const char* name, std::function<void()> changed)
{
    QPointer<const QObject> heard(widget);
    XNotificationCenter::AddApplicationInternalObserver(
        pane,
        [heard, changed = std::move(changed)](const XNotification& notification)
        {
            if (heard && notification.object.value<QObject*>() == heard.data())
                changed();
        },
        QString::fromLatin1(name));
}
} // namespace PaneWidgets

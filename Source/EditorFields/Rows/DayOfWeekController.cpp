#include "EditorFields/Rows/DayOfWeekController.h"

#include <algorithm>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVView.h"
#include "EditorFields/Rows/WidgetButtons.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
constexpr int kWeekdays = 7;

bool PositionOrder(const QVButton* a, const QVButton* b)
{
    return a->frame().x() < b->frame().x();
}
} // namespace

int DayOfWeekController::LocaleFirstDayOfWeek()
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::Locale::getDefault(), status);
    if (U_FAILURE(status))
        return 1;
    const int first = int(calendar.getFirstDayOfWeek(status));
    return U_SUCCESS(status) && first >= 1 && first <= kWeekdays ? first : 1;
}

int DayOfWeekController::FirstDayOfWeek()
{
    const uint32_t stored = QVPreferences::Get(QVPreferences::kFirstDayOfWeekID);
    if (stored >= 1 && stored <= uint32_t(kWeekdays))
        return int(stored);
    return LocaleFirstDayOfWeek();
}

void DayOfWeekController::awakeFromNib()
{
    QList<QVButton*> buttons = WidgetButtons::Collect(mView, this, "doDayOfWeekChanged:");
    QVAssertText(buttons.size() == kWeekdays, "[views count] == 7");
    std::stable_sort(buttons.begin(), buttons.end(), PositionOrder);

    if (buttons.size() >= 2)
    {
        const int first = FirstDayOfWeek();
        const int mondaySlot = (9 - first) % kWeekdays;
        const QRectF leftmost = buttons[0]->frame();
        const float spacing = float(buttons[1]->frame().x() - leftmost.x());
        for (int i = 0; i < buttons.size(); ++i)
        {
            const float offset = float((mondaySlot + i) % kWeekdays) * spacing;
            buttons[i]->setFrame(leftmost.translated(double(offset), 0));
        }
    }
    setButtonViews(buttons);
}

void DayOfWeekController::CheckCount() const
{
    QVAssertText(mButtons.size() == kWeekdays, "bit == QVTimeDayOfWeek::kLastBit + 1");
}

void DayOfWeekController::setDayOfWeekBits(uint16_t bits)
{
    CheckCount();
    for (int i = 0; i < mButtons.size(); ++i)
        if (mButtons[i])
            qvr::setIntegerAndToolTipWithBooleanValue(mButtons[i], (bits >> i) & 1);
}

uint16_t DayOfWeekController::dayOfWeekBits() const
{
    CheckCount();
    uint16_t bits = 0;
    for (int i = 0; i < mButtons.size() && i < 16; ++i)
        if (mButtons[i] && qvr::qvr_booleanControlValue(mButtons[i]))
            bits |= uint16_t(1u << i);
    return bits;
}

void DayOfWeekController::doDayOfWeekChanged(QObject*)
{
    XNotificationCenter::PostApplicationInternalNotification(QString::fromLatin1(kChangedNotification),
                                                             QVariant::fromValue(static_cast<QObject*>(this)));
}

QList<QVButton*> DayOfWeekController::buttonViews() const
{
    return WidgetButtons::Strong(mButtons);
}

void DayOfWeekController::setButtonViews(const QList<QVButton*>& buttons)
{
    mButtons = WidgetButtons::Weak(buttons);
}

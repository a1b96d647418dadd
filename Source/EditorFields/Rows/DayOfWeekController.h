// Seven weekday checkboxes of a trigger editor, laid out Monday to Sunday by the host's layout
// and shown from the user's first day of the week. The value is the weekday mask that time
// triggers keep (bit 0 Monday … bit 6 Sunday), whatever the boxes' order on screen. The user's
// clicks post "DayOfWeekChangedNotification" (in-process, the widget as object); values set by
// the host post nothing. Main thread only.
#pragma once

#include <cstdint>

#include <QList>
#include <QObject>
#include <QPointer>

class QVButton;
class QVView;

class DayOfWeekController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
public:
    static constexpr const char* kChangedNotification = "DayOfWeekChangedNotification";

    Q_INVOKABLE DayOfWeekController() = default;

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }

    // Takes every button of the view as a weekday box, in the order of their x coordinates, and
    // moves them so that the first day of the week stands at the left.
    Q_INVOKABLE void awakeFromNib();

    void setDayOfWeekBits(uint16_t bits);
    uint16_t dayOfWeekBits() const;
    Q_INVOKABLE void doDayOfWeekChanged(QObject* sender);

    QList<QVButton*> buttonViews() const;
    void setButtonViews(const QList<QVButton*>& buttons);

    // 1 Sunday … 7 Saturday: the editor preference when it says so, else the locale's.
    static int FirstDayOfWeek();
    // The first weekday of the Gregorian calendar in the current locale, same numbering.
    static int LocaleFirstDayOfWeek();

private:
    void CheckCount() const;

    QPointer<QVView> mView;
    QList<QPointer<QVButton>> mButtons;
};

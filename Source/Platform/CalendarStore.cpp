#include "Platform/CalendarStore.h"

namespace Platform
{

namespace
{
// No calendar service is read here (a desktop's own one would be a store of this kind).
class NoCalendarStore final : public CalendarStore
{
public:
    bool IsAvailable() const override { return false; }
    void RequestAccess(std::function<void(bool granted, const QString& error)> answered) override
    {
        if (answered)
            answered(false, QStringLiteral("Calendars are not available on this system"));
    }
    QStringList EventCalendars() const override { return {}; }
    QVResult<void> Save(const CalendarEvent&) override
    {
        return QVFailure(QStringLiteral("Calendars are not available on this system"));
    }
};

std::function<std::unique_ptr<CalendarStore>()>& Maker()
{
    static std::function<std::unique_ptr<CalendarStore>()> maker;
    return maker;
}
} // namespace

std::unique_ptr<CalendarStore> CalendarStore::Open()
{
    if (Maker())
        return Maker()();
    return std::make_unique<NoCalendarStore>();
}

void CalendarStore::SetMaker(std::function<std::unique_ptr<CalendarStore>()> maker)
{
    Maker() = std::move(maker);
}

} // namespace Platform

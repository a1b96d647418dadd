#include "MFramework/HTimeSaved.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
HTimeSaved::Reader& TheReader()
{
    static HTimeSaved::Reader reader;
    return reader;
}

QVariantMap EntryFor(const QString& uid)
{
    QVAssertMainThread();
    if (!TheReader())
        return {};
    return TheReader()(uid).value_or(QVariantMap());
}
} // namespace

void HTimeSaved::SetReaderHook(Reader reader)
{
    TheReader() = std::move(reader);
}

double HTimeSaved::GetLastExecuted(const QString& macroUID)
{
    return PlistReal(EntryFor(macroUID).value(QStringLiteral("LastExecuted"))).value_or(0);
}

int64_t HTimeSaved::GetExecutedCount(const QString& macroUID)
{
    const QVariant count = EntryFor(macroUID).value(QStringLiteral("ExecutedCount"));
    if (const std::optional<qint64> whole = PlistInteger(count))
        return *whole;
    return int64_t(PlistReal(count).value_or(0));
}

double HTimeSaved::GetTimeSaved(const QString& macroUID)
{
    return PlistReal(EntryFor(macroUID).value(QStringLiteral("TimeSaved"))).value_or(0);
}

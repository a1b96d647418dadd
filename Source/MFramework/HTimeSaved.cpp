#include "MFramework/HTimeSaved.h"

#include "XCAF/XErrorHandler.h"

namespace
{
HTimeSaved::Reader& TheReader()
{
    static HTimeSaved::Reader reader;
    return reader;
}

HTimeSaved::Entry EntryFor(const QString& uid)
{
    QVAssertMainThread();
    if (!TheReader())
        return {};
    return TheReader()(uid).value_or(HTimeSaved::Entry{});
}
} // namespace

void HTimeSaved::SetReaderHook(Reader reader)
{
    TheReader() = std::move(reader);
}

double HTimeSaved::GetLastExecuted(const QString& macroUID)
{
    return EntryFor(macroUID).lastExecuted;
}

int64_t HTimeSaved::GetExecutedCount(const QString& macroUID)
{
    return EntryFor(macroUID).executedCount;
}

double HTimeSaved::GetTimeSaved(const QString& macroUID)
{
    return EntryFor(macroUID).timeSaved;
}

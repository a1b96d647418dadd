#include "MFramework/CSClipboardDomain.h"

#include <vector>

#include "MFramework/CSClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::vector<std::shared_ptr<CSClipboardDataSet>>& Store()
{
    // Descriptions show named clipboards by their current names.
    StringSearchee::NoteOutsideRead();
    static std::vector<std::shared_ptr<CSClipboardDataSet>> store;
    return store;
}
} // namespace

void CSClipboardDomain::Start() {}

void CSClipboardDomain::Stop()
{
    Store().clear();
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipboardDataSetByTriggerValue(const QString& value)
{
    static const QString prefix = QStringLiteral("QVNamedClipboard:");
    if (!value.startsWith(prefix))
        return {};
    return GetClipDataSetByUID(value.mid(prefix.size()));
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSetByUID(const QString& uid)
{
    if (uid.isEmpty())
        return {};
    for (const auto& clip : Store())
        if (clip->GetUID() == uid)
            return clip;
    return {};
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSetByDisplayName(const QString& name)
{
    for (const auto& clip : Store())
        if (clip->GetDisplayName() == name)
            return clip;
    return {};
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSetByUIDorName(const QString& uidOrName)
{
    if (auto clip = GetClipDataSetByUID(uidOrName))
        return clip;
    return GetClipDataSetByDisplayName(uidOrName);
}

std::optional<QString> CSClipboardDomain::StrictGetClipboardNameByUID(const QString& uid)
{
    if (const auto clip = GetClipDataSetByUID(uid))
        return clip->GetDisplayName();
    return std::nullopt;
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetAlphabeticallyFirstClipDataSet()
{
    std::shared_ptr<CSClipboardDataSet> first;
    for (const auto& clip : Store())
        if (!first || QVLocalizedStandardCompare(clip->GetDisplayName(), first->GetDisplayName()) < 0)
            first = clip;
    return first;
}

void CSClipboardDomain::InsertClipDataSet(const std::shared_ptr<CSClipboardDataSet>& clip, const QString& origin)
{
    QVAssert(clip);
    if (!clip)
        return;
    Store().push_back(clip);
    if (!origin.isEmpty())
        SaveClipData(origin);
}

void CSClipboardDomain::SaveClipData(const QString& origin)
{
    QVLog("always", "Saving named clipboards is not available on this system (%@)", origin);
}

int CSClipboardDomain::Count()
{
    return static_cast<int>(Store().size());
}

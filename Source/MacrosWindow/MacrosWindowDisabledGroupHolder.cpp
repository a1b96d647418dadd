#include "MacrosWindow/MacrosWindowDisabledGroupHolder.h"

#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace MacrosWindowDisabledGroupHolder
{
int CountDisabledGroups()
{
    int count = 0;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
        if (!group->IsActive())
            ++count;
    });
    return count;
}

QString Title(int count, int displayed)
{
    if (displayed > count)
        QVAssertText(displayed <= count, "displayed <= disabledGroups");
    if (count == 0)
        return qvr::localized(QStringLiteral("DisabledGroupHolder0"));
    if (count == 1 && displayed == 0)
        return qvr::localized(QStringLiteral("DisabledGroupHolder10"));
    if (count == 1 && displayed == 1)
        return qvr::localized(QStringLiteral("DisabledGroupHolder11"));
    if (displayed == 0)
        return QVFormat(qvr::localized(QStringLiteral("DisabledGroupHolderN0Format")), qint64(count));
    if (displayed >= count)
    {
        if (displayed != count)
            QVAssertText(displayed == count, "displayed == disabledGroups");
        return QVFormat(qvr::localized(QStringLiteral("DisabledGroupHolderNNFormat")), qint64(count));
    }
    return QVFormat(qvr::localized(QStringLiteral("DisabledGroupHolderNMFormat")), qint64(count), qint64(displayed));
}
} // namespace MacrosWindowDisabledGroupHolder

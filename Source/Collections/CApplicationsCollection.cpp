#include "Collections/CApplicationsCollection.h"

#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XRunningApplicationsList.h"

QStringList CApplicationsCollection::CollectionTestGetResults()
{
    QStringList results;
    for (const QVRRunningApplication& application :
         XRunningApplicationsList::GetForegroundApplicationsSortedByUse())
        // An application whose file is gone (or never was, for a process the desktop only
        // names) has no path to give.
        if (const std::optional<QString> path = XApplicationIdentifier(application).GetPath())
            results.append(*path);
    return results;
}

QString CApplicationsCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clApplications_LongDescription");
}

#include "Recording/QMRecordedActionLists.h"

#include <optional>

#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

std::optional<QVariantMap> gLists;

QString StorePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quick Macros.plist"));
}

QVariantMap& Lists()
{
    if (!gLists)
    {
        // A missing or damaged file starts an empty store; the next write replaces it.
        const auto read = PlistReadFile(StorePath(), kPlistSupportFileMaximumSize);
        std::optional<QVariantMap> root;
        if (read)
            root = PlistDictionary(*read);
        gLists = root.value_or(QVariantMap());
    }
    return *gLists;
}

} // namespace

void QMRecordedActionLists::GetActions(const QString& quickMacroUID, HActionList& actions)
{
    const QVariantMap& lists = Lists();
    const auto found = lists.constFind(quickMacroUID);
    if (found == lists.constEnd())
        return;
    actions.Clear();
    try
    {
        actions.LoadActionsFromPropertyList(*found);
    }
    catch (const std::exception& e)
    {
        QVLog("always", "The recorded actions of quick macro %@ could not be read: %@", quickMacroUID,
              QString::fromUtf8(e.what()));
    }
}

void QMRecordedActionLists::SetActions(const QString& quickMacroUID, const HActionList& actions)
{
    QVariantMap& lists = Lists();
    lists.insert(quickMacroUID, actions.CopyActionsToPropertyList());
    // Write failures are not reported: the store in memory stays right for this session.
    (void)PlistWriteFile(QVariant(lists), StorePath(), PlistFormat::XML, 0600);
}

void QMRecordedActionLists::ResetForTesting()
{
    gLists.reset();
}

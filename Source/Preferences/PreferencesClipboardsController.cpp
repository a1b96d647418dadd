#include "Preferences/PreferencesClipboardsController.h"

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Pasteboard.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
// Every save the pane makes says so.
const QString kPreferencesClipboardsOrigin = QStringLiteral("PrefBrowser");
} // namespace

std::shared_ptr<CSClipboardDataSet> PreferencesClipboardsController::newClipboard()
{
    const std::shared_ptr<XClipboardDataSet> contents =
        XClipboardDataSet::MakeShared(Platform::XPasteboard::Current(), true);
    QString name = contents->GetDefaultTitle().value_or(QString());
    if (name.isEmpty())
        name = QVFormat(qvr::localized(QStringLiteral("csNewClipboardTitleFormat")),
                        qint64(CSClipboardDomain::ClipListSize() + 1));
    const std::shared_ptr<CSClipboardDataSet> made = CSClipboardDataSet::MakeShared(name, contents, QString());
    CSClipboardDomain::InsertClipDataSet(made, kPreferencesClipboardsOrigin);
    QVLog("always", "The Clipboards preference pane is not available on this system: the new named clipboard "
                    "\"%@\" keeps its name",
          name);
    std::shared_ptr<CSClipboardDataSet> found = CSClipboardDomain::GetClipDataSetByUID(made->GetUID());
    QVAssertText(found == made, "found == made");
    return found;
}

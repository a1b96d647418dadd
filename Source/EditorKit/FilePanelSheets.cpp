#include "EditorKit/FilePanelSheets.h"

#include <QFileDialog>

#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace qvr
{
void qvr_safeBeginSheetModalForWindow(QFileDialog* panel, QVWindow* parent,
                                      const std::function<void(int response)>& completion)
{
    if (parent && !attachedSheet(parent))
    {
        qvr_safeBeginSheet(parent, panel, completion);
        return;
    }
    if (!parent)
        QVAssertFailed("parentWindow");
    const QString message = panel->acceptMode() == QFileDialog::AcceptSave
                                ? QStringLiteral("No available window for modal sheet save dialog")
                                : QStringLiteral("No available window for modal sheet open dialog");
    XErrorHandler::Alert(message);
    if (completion)
        completion(kModalResponseStop);
}
} // namespace qvr

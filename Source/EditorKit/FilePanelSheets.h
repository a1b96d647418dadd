// File panels shown as sheets on an editor window. Main thread only.
#pragma once

#include <functional>

class QFileDialog;
class QVWindow;

namespace qvr
{
// A file panel as a sheet on `parent` when it has no sheet already; otherwise the banner "No
// available window for modal sheet save dialog" (an open panel: "… open dialog") and the
// completion at once with kModalResponseStop.
void qvr_safeBeginSheetModalForWindow(QFileDialog* panel, QVWindow* parent,
                                      const std::function<void(int response)>& completion);
} // namespace qvr

// Stand-in: the Clipboards preference pane itself (its list, its editing of names and contents)
// is not built yet; only the making of a new named clipboard from a control is offered, and it
// answers that the pane is not available.
#pragma once

#include <memory>

class CSClipboardDataSet;

class PreferencesClipboardsController
{
public:
    // Opens the pane, makes a named clipboard holding the current clipboard, starts the editing
    // of its name and returns it; none when the pane is not available.
    static std::shared_ptr<CSClipboardDataSet> newClipboard();
};

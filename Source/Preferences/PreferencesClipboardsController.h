// Stand-in: the Clipboards preference pane itself (its list, its editing of names and contents)
// is not built yet. Making a new named clipboard from a control is: it is made from the current
// clipboard and saved to the store as the pane makes it, and the user is told that the pane,
// where its name would be edited at once, is not available.
#pragma once

#include <memory>

class CSClipboardDataSet;

class PreferencesClipboardsController
{
public:
    // Opens the pane, makes a named clipboard holding the current clipboard, starts the editing
    // of its name and returns it; none when it could not be made.
    static std::shared_ptr<CSClipboardDataSet> newClipboard();
};

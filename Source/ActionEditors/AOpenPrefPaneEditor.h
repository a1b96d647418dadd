// The editor's pane of Open Preference Pane. So far only the panes a new action may default to.
#pragma once

#include <QStringList>

class AOpenPrefPaneEditor
{
public:
    // Every "*.prefPane" item of the "PreferencePanes" folders of the user's, the local and the
    // system Library folders, in the order the folders are listed.
    static QStringList prefPanePaths();
};

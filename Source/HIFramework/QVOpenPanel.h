// The panel that chooses existing files or folders to read (see QVSavePanel).
#pragma once

#include "HIFramework/QVSavePanel.h"

class QVOpenPanel : public QVSavePanel
{
    Q_OBJECT
public:
    explicit QVOpenPanel(QWidget* parent = nullptr);

    // Files are chosen by default, folders not; one item unless multiple selection is allowed.
    void setCanChooseFiles(bool files);
    void setCanChooseDirectories(bool directories);
    void setAllowsMultipleSelection(bool multiple);
    bool canChooseFiles() const { return mFiles; }
    bool canChooseDirectories() const { return mDirectories; }
    bool allowsMultipleSelection() const { return mMultiple; }

private:
    void UpdateFileMode();

    bool mFiles = true;
    bool mDirectories = false;
    bool mMultiple = false;
};

#include "HIFramework/QVOpenPanel.h"

QVOpenPanel::QVOpenPanel(QWidget* parent) : QVSavePanel(parent, QFileDialog::AcceptOpen)
{
    UpdateFileMode();
}

void QVOpenPanel::setCanChooseFiles(bool files)
{
    mFiles = files;
    UpdateFileMode();
}

void QVOpenPanel::setCanChooseDirectories(bool directories)
{
    mDirectories = directories;
    UpdateFileMode();
}

void QVOpenPanel::setAllowsMultipleSelection(bool multiple)
{
    mMultiple = multiple;
    UpdateFileMode();
}

void QVOpenPanel::UpdateFileMode()
{
    // Qt's panel chooses files or folders, not both: folders alone only when files are off.
    if (mDirectories && !mFiles)
        setFileMode(QFileDialog::Directory);
    else
        setFileMode(mMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

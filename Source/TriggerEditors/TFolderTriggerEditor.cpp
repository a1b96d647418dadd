#include "TriggerEditors/TFolderTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<TFolderTriggerEditor> TFolderTriggerEditor::New()
{
    auto pane = std::make_unique<TFolderTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TFolderTrigger"), pane.get()))
        return nullptr;
    pane->i_folderFileReference =
        new FileReferenceButtonController(pane.get(), pane->mPathField, pane->mButton, true);
    pane->i_folderFileReference->setParent(pane.get());
    return pane;
}

void TFolderTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TFolderTriggerEditor::staticMetaObject,
                                       [] { return new TFolderTriggerEditor; });
}

QObject* TFolderTriggerEditor::setFieldsForFolder()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const DirectoryMonitor::Interest& interest = i_trigger->GetInterest();
    if (i_folderObserveType)
        i_folderObserveType->selectItemAtIndex(interest.mObserve);
    if (i_folderObserveWhenType)
        i_folderObserveWhenType->selectItemAtIndex(interest.mObserveWhen);
    if (!i_folderFileReference)
        return nullptr;
    i_folderFileReference->setDontProcessTokens(true);
    i_folderFileReference->setPath(interest.GetPath());
    return i_folderFileReference->desiredFirstResponder();
}

void TFolderTriggerEditor::doFolderChanged(QObject*)
{
    EditTrigger(
        [this](TFolderTrigger& trigger)
        {
            DirectoryMonitor::Interest& interest = trigger.GetInterest();
            if (i_folderFileReference)
                interest.SetPath(i_folderFileReference->path());
            const int observe = i_folderObserveType ? i_folderObserveType->indexOfSelectedItem() : -1;
            if (observe >= kDirectoryMonitorObserveAdd && observe <= kDirectoryMonitorObserveBoth)
                interest.mObserve = DirectoryMonitorObserveType(observe);
            const int when = i_folderObserveWhenType ? i_folderObserveWhenType->indexOfSelectedItem() : -1;
            if (when >= kDirectoryMonitorObserveWhenImmediate &&
                when <= kDirectoryMonitorObserveWhenWaitCompletion)
                interest.mObserveWhen = DirectoryMonitorObserveWhenType(when);
        });
}

void TFolderTriggerEditor::fileReferenceButtonSetPath(FileReferenceButtonController*, const QString& path)
{
    EditTrigger([&](TFolderTrigger& trigger) { trigger.GetInterest().SetPath(path); });
}

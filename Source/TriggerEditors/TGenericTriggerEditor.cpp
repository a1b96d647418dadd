#include "TriggerEditors/TGenericTriggerEditor.h"

#include "Descriptions/HBaseModelDescriptions.h"
#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<TGenericTriggerEditor> TGenericTriggerEditor::New()
{
    auto pane = std::make_unique<TGenericTriggerEditor>();
    LoadLayout(QStringLiteral("TGenericTrigger"), pane.get());
    return pane;
}

void TGenericTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TGenericTriggerEditor::staticMetaObject,
                                       [] { return new TGenericTriggerEditor; });
}

QObject* TGenericTriggerEditor::setFieldsForGeneric()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_genericTriggerText)
        i_genericTriggerText->setStringValue(TBaseTriggerDescription::EditorGenericLabel(i_trigger->GetTriggerType()));
    return nullptr;
}

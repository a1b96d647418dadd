#include "ConditionEditors/CFileAttributeConditionEditor.h"

#include "EditorFields/Files/FileAttributesEditor.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"

std::unique_ptr<CFileAttributeConditionEditor> CFileAttributeConditionEditor::New()
{
    auto pane = std::make_unique<CFileAttributeConditionEditor>();
    if (!LoadLayout(QStringLiteral("CFileAttributeCondition"), pane.get()))
        return nullptr;
    CFileAttributeConditionEditor* p = pane.get();
    p->i_pathFileReferenceController =
        new FileReferenceButtonController(p, p->i_pathTextField, p->i_pathButton);
    p->i_pathFileReferenceController->setParent(p);
    return pane;
}

CFileAttributeConditionEditor::CFileAttributeConditionEditor()
    : ComparisonConditionEditorOf({.action = "doAttributeConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kText),
                                   .include = kGenericConditionIncludeNumeric,
                                   .sizeWhenShown = true,
                                   .valueField = ComparisonMenu::ValueField::Fades})
{
}

void CFileAttributeConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CFileAttributeConditionEditor::staticMetaObject,
                                       [] { return new CFileAttributeConditionEditor; });
}

const std::vector<FileAttributeType>& CFileAttributeConditionEditor::OfferedAttributes()
{
    static const std::vector<FileAttributeType> attributes{kFileAttributeFileType,
                                                           kFileAttributeFileSize,
                                                           kFileAttributeCreationDate,
                                                           kFileAttributeModificationDate,
                                                           kFileAttributeAddedDate,
                                                           kFileAttributeLastUsedDate,
                                                           kFileAttributeDownloadedDate,
                                                           kFileAttributeWhereFrom,
                                                           kFileAttributeOwnerName,
                                                           kFileAttributeOwnerID,
                                                           kFileAttributeGroupName,
                                                           kFileAttributeGroupID,
                                                           kFileAttributePosixPermissions,
                                                           kFileAttributeExtensionHidden,
                                                           kFileAttributeInvisible,
                                                           kFileAttributeHFSCreatorCode,
                                                           kFileAttributeHFSTypeCode,
                                                           kFileAttributeContentType,
                                                           kFileAttributeContentKind,
                                                           kFileAttributeTags,
                                                           kFileAttributeComment,
                                                           kFileAttributeParent,
                                                           kFileAttributeName,
                                                           kFileAttributeBaseName,
                                                           kFileAttributeExtension,
                                                           kFileAttributeDisplayName};
    return attributes;
}

QObject* CFileAttributeConditionEditor::setFieldsForFileAttribute()
{
    if (!CheckCondition())
        return nullptr;
    const CFileAttributeCondition& condition = *i_condition;
    ComparisonMenu::Show(i_attributeConditionType, condition.mOperator, true);
    if (i_attributeType)
    {
        FileAttributesEditor::FillFileAttributeTypeMenu(i_attributeType, this, condition.mAttribute,
                                                        OfferedAttributes());
        qvr::qvr_resizePopUpButtonHorizontallyToFit(i_attributeType);
    }
    if (i_conditionValueTextField)
        i_conditionValueTextField->setStringValue(condition.mValue);
    ShowValueFieldFor(condition.mOperator);
    if (i_pathFileReferenceController)
        i_pathFileReferenceController->setPath(condition.mPath);
    return i_pathTextField;
}

void CFileAttributeConditionEditor::doSelectFileAttributeType(QObject* sender)
{
    EditCondition(
        [&](CFileAttributeCondition& condition)
        {
            qint64 tag = -1;
            if (auto* item = qobject_cast<QVMenuItem*>(sender))
                tag = item->tag();
            else if (i_attributeType && i_attributeType->selectedItem())
                tag = i_attributeType->selectedTag();
            for (FileAttributeType offered : OfferedAttributes())
                if (tag == qint64(offered))
                    condition.mAttribute = offered;
            qvr::qvr_resizePopUpButtonHorizontallyToFit(i_attributeType);
        });
}

void CFileAttributeConditionEditor::doConditionValueChanged(QObject*)
{
    EditCondition(
        [this](CFileAttributeCondition& condition)
        {
            if (i_conditionValueTextField)
                condition.mValue = i_conditionValueTextField->stringValue();
        });
}

void CFileAttributeConditionEditor::fileReferenceButtonSetPath(FileReferenceButtonController*,
                                                               const QString& path)
{
    EditCondition([&](CFileAttributeCondition& condition) { condition.mPath = path; });
}

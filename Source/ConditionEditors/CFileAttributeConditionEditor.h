// The pane of a file-attribute condition: which attribute of which file (typed, or chosen in an
// open panel that also takes folders) and the comparison pop-up with its value, shown only for
// kinds that take one. Built from the layout "CFileAttributeCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CFileAttributeCondition.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/QVButton.h"

class CFileAttributeConditionEditor : public ComparisonConditionEditorOf<CFileAttributeCondition>,
                                      public FileReferenceButtonDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* attributeType MEMBER i_attributeType)
    Q_PROPERTY(ActionOnChangeTextField* pathTextField MEMBER i_pathTextField)
    Q_PROPERTY(QVButton* pathButton MEMBER i_pathButton)
    Q_PROPERTY(QVPopUpButton* attributeConditionType MEMBER i_attributeConditionType)
    Q_PROPERTY(ActionOnChangeTextField* conditionValueTextField MEMBER i_conditionValueTextField)
public:
    static std::unique_ptr<CFileAttributeConditionEditor> New();
    CFileAttributeConditionEditor();

    // The attributes offered, in menu order: every one a condition can read (none that changes
    // tags).
    static const std::vector<FileAttributeType>& OfferedAttributes();

    QObject* setFieldsForFileAttribute();
    Q_INVOKABLE void doSelectFileAttributeType(QObject* sender);
    Q_INVOKABLE void doAttributeConditionChanged(QObject* sender) { ComparisonChosen(sender); }
    Q_INVOKABLE void doConditionValueChanged(QObject* sender);

    // FileReferenceButtonDelegate
    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return true; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString&) override
    {
        return true;
    }

    QVPopUpButton* attributePopup() const { return i_attributeType; }
    QVPopUpButton* conditionTypePopup() const { return i_attributeConditionType; }
    ActionOnChangeTextField* valueField() const { return i_conditionValueTextField; }
    FileReferenceButtonController* pathController() const { return i_pathFileReferenceController; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForFileAttribute(); }
    QVPopUpButton* ComparisonPopup() const override { return i_attributeConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_conditionValueTextField; }
    GenericConditionType Kind(const CFileAttributeCondition& condition) const override
    {
        return condition.mOperator;
    }
    void SetKind(CFileAttributeCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }

private:
    QPointer<QVPopUpButton> i_attributeType;
    QPointer<ActionOnChangeTextField> i_pathTextField;
    QPointer<QVButton> i_pathButton;
    QPointer<QVPopUpButton> i_attributeConditionType;
    QPointer<ActionOnChangeTextField> i_conditionValueTextField;
    QPointer<FileReferenceButtonController> i_pathFileReferenceController;
};

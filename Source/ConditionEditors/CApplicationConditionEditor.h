// The pane of an application condition: the application (always a named one: the pop-up offers
// no front-application entry) and the state it must be in. Built from the layout
// "CApplicationCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/CApplicationCondition.h"
#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "HIFramework/QVPopUpButton.h"

class CApplicationConditionEditor : public ConditionEditorOf<CApplicationCondition>,
                                    public ApplicationPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* applicationPopup MEMBER i_applicationPopup)
    Q_PROPERTY(QVPopUpButton* applicationConditionType MEMBER i_applicationConditionType)
public:
    static std::unique_ptr<CApplicationConditionEditor> New();

    QObject* setFieldsForApplication();
    Q_INVOKABLE void doApplicationConditionTypeChanged(QObject* sender);

    // ApplicationPopupMenuProtocol
    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override;
    void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController* popup) override;

    ApplicationPopupMenuController* applicationController() const { return i_applicationPopupMenuController; }
    QVPopUpButton* statePopup() const { return i_applicationConditionType; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForApplication(); }

private:
    QPointer<QVPopUpButton> i_applicationPopup;
    QPointer<QVPopUpButton> i_applicationConditionType;
    QPointer<ApplicationPopupMenuController> i_applicationPopupMenuController;
};

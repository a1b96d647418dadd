// The pane of an application trigger: the application (one, or any application), the fire type
// by menu index, the repeat interval of the repeating fire types in a view that slides open only
// for them, and a warning button shown when the macro's group would never let the trigger fire.
// The repeating fire types can be chosen only for one application, though a trigger that already
// has one keeps it selectable. Built from the layout "TApplicationTrigger". Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QMessageBox>
#include <QPointer>

#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "EditorFields/Rows/RepeatingTimeController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "Triggers/TApplicationTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"


class TApplicationTriggerEditor : public TriggerEditorOf<TApplicationTrigger>, public ApplicationPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* applicationPopUp MEMBER i_applicationPopUp)
    Q_PROPERTY(QVPopUpButton* applicationFireType MEMBER i_applicationFireType)
    Q_PROPERTY(QVView* applicationRepeat MEMBER i_applicationRepeat)
    Q_PROPERTY(QVTextField* repeatCount MEMBER i_repeatCount)
    Q_PROPERTY(QVStepper* repeatStepper MEMBER i_repeatStepper)
    Q_PROPERTY(QVPopUpButton* repeatUnits MEMBER i_repeatUnits)
    Q_PROPERTY(QVButton* applicationWarningButton MEMBER i_applicationWarningButton)
public:
    // The fire-type menu's item at each index; the separator's index has none.
    static std::optional<ApplicationTriggerFireType> FireTypeAtIndex(int index);
    static int IndexOfFireType(ApplicationTriggerFireType fireType);
    static constexpr int kSeparatorIndex = 3;
    // The explanation the warning's alert gives.
    static const char* const kWarningText;

    static std::unique_ptr<TApplicationTriggerEditor> New();
    TApplicationTriggerEditor() = default;

    QObject* setFieldsForApplication();
    Q_INVOKABLE void doApplicationFireTypeChanged(QObject* sender);
    void doApplicationRepeatingTimeChanged();
    Q_INVOKABLE void doApplicationWarning(QObject* sender);

    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override;
    void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController* popup) override;
    std::optional<QString> applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*) override;

    ApplicationPopupMenuController* applicationPopupMenuController() const { return i_applicationPopupMenuController; }
    QVPopUpButton* applicationFireType() const { return i_applicationFireType; }
    QVView* applicationRepeat() const { return i_applicationRepeat; }
    RepeatingTimeController* applicationRepeatingTimeController() const
    {
        return i_applicationRepeatingTimeController.get();
    }
    QVButton* applicationWarningButton() const { return i_applicationWarningButton; }
    // The warning's alert, not yet shown: the caution icon, the title and the explanation.
    static QMessageBox* NewWarningAlert(QWidget* parent);
    // The warning's alert while it shows (tests).
    QMessageBox* warningAlert() const { return mWarningAlert; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForApplication(); }

private:
    void setFireTypeEnabledForApplicationTarget(ApplicationTargetApplicationType kind);
    void updateApplicationWarning(const TApplicationTrigger& trigger);
    // The delegate calls: written whether or not the pane shows.
    void EditTarget(ApplicationTargetApplicationType kind, const XApplicationIdentifier& application);

    QPointer<QVPopUpButton> i_applicationPopUp;
    QPointer<QVPopUpButton> i_applicationFireType;
    QPointer<QVView> i_applicationRepeat;
    QPointer<QVTextField> i_repeatCount;
    QPointer<QVStepper> i_repeatStepper;
    QPointer<QVPopUpButton> i_repeatUnits;
    QPointer<QVButton> i_applicationWarningButton;
    QPointer<ApplicationPopupMenuController> i_applicationPopupMenuController;
    std::unique_ptr<RepeatingTimeController> i_applicationRepeatingTimeController;
    QPointer<QMessageBox> mWarningAlert;
};

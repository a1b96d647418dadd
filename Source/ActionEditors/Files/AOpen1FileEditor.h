// The pane of Open a File, Folder or Application: the item and the application that opens it, the
// default application or a chosen one. Opening a program with whatever the default application
// is could start anything, so the pane warns while it does.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class AOpen1File;

class AOpen1FileEditor : public ActionEditorPane, public ApplicationPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* file MEMBER i_file)
    Q_PROPERTY(QVButton* fileButton MEMBER i_fileButton)
    Q_PROPERTY(QVPopUpButton* applicationPopupMenu MEMBER i_applicationPopupMenu)
public:
    static void Register();
    // The warning while the default application opens `path`, resolved as the action resolves
    // it: a desktop entry, an ".app" or an executable file (one stat; the file is never read).
    static std::optional<QString> WarningFor(const QString& path, bool defaultApplication);

    AOpen1FileEditor();
    ~AOpen1FileEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AOpen1File"); }
    void initializeDetailView() override;
    void parentViewDidInit() override { updateWarning(); }
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override;
    void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController* popup) override;
    std::optional<QString> applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*) override;

    AOpen1File* thisMacroAction() const;
    void updateWarning();
    ApplicationPopupMenuController* applicationPopupMenuController() const { return mApplication.get(); }

private:
    QPointer<QVTextField> i_file;
    QPointer<QVButton> i_fileButton;
    QPointer<QVPopUpButton> i_applicationPopupMenu;
    std::unique_ptr<ApplicationPopupMenuController> mApplication;
    ActionPaneBinder mFields;
};

// The pane of Open the file manager's selection: the application that opens the items, each
// item's default application or one chosen for all.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "HIFramework/QVPopUpButton.h"

class AOpenFinderSelection;

class AOpenFinderSelectionEditor : public ActionEditorPane, public ApplicationPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* applicationPopupMenu MEMBER i_applicationPopupMenu)
public:
    static void Register();
    AOpenFinderSelectionEditor();
    ~AOpenFinderSelectionEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AOpenFinderSelection"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_applicationPopupMenu; }

    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override;
    void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController* popup) override;
    std::optional<QString> applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*) override;

    AOpenFinderSelection* thisMacroAction() const;
    ApplicationPopupMenuController* applicationPopupMenuController() const { return mApplication.get(); }

private:
    bool MayEdit() const;

    QPointer<QVPopUpButton> i_applicationPopupMenu;
    std::unique_ptr<ApplicationPopupMenuController> mApplication;
};

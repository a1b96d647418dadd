// The pane of Set File Icon: the file or folder whose icon is set. The image it takes is the
// action's image source, chosen in the image-source chooser hosted below the path.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionImageSourceController.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"

class ASetFileIconEditor : public ActionEditorPane, public ActionImageSourceProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* path MEMBER i_path)
    Q_PROPERTY(QVButton* pathButton MEMBER i_pathButton)
    Q_PROPERTY(QVView* imageContainer MEMBER i_imageContainer)
public:
    static void Register();
    ASetFileIconEditor();
    ~ASetFileIconEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetFileIcon"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }
    void viewListItemWillBeRemovedFromViewList() override;
    void actionImageSourceControllerSetSource(ActionImageSourceController* controller,
                                              const ActionImageSource& source) override;
    ActionImageSourceController* imageSourceController() const { return i_actionImageSourceController.get(); }

private:
    QPointer<QVTextField> i_path;
    QPointer<QVButton> i_pathButton;
    QPointer<QVView> i_imageContainer;
    ActionPaneBinder mFields;
    std::unique_ptr<ActionImageSourceController> i_actionImageSourceController;
};

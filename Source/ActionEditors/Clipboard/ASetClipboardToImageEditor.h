// The pane of Set Clipboard to Image: the clipboard to set and, in the image source sub-editor,
// where the image comes from.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionImageSourceController.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"

class ASetClipboardToImageEditor : public ActionEditorPane, public ActionImageSourceProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* targetNamedClipboard MEMBER i_targetNamedClipboard)
    Q_PROPERTY(QVView* imageContainer MEMBER i_imageContainer)
public:
    static void Register();
    ASetClipboardToImageEditor();
    ~ASetClipboardToImageEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetClipboardToImage"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    void viewListItemWillBeRemovedFromViewList() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    void actionImageSourceControllerSetSource(ActionImageSourceController* controller,
                                              const ActionImageSource& source) override;
    ActionImageSourceController* imageSourceController() const { return i_actionImageSourceController.get(); }

private:
    QPointer<QVPopUpButton> i_targetNamedClipboard;
    QPointer<QVView> i_imageContainer;
    ActionPaneBinder mFields;
    std::unique_ptr<ActionImageSourceController> i_actionImageSourceController;
};

// The pane of Copy Clipboard: the clipboard to copy from and the one to copy to.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVPopUpButton.h"

class ACopyClipboardEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* sourceNamedClipboard MEMBER i_sourceNamedClipboard)
    Q_PROPERTY(QVPopUpButton* destinationNamedClipboard MEMBER i_destinationNamedClipboard)
public:
    static void Register();
    ACopyClipboardEditor();
    ~ACopyClipboardEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ACopyClipboard"); }
    void initializeDetailView() override;
    void viewListItemWillBeRemovedFromViewList() override { mFields.stopObserving(); }
    ActionPaneBinder* paneFields() override { return &mFields; }

private:
    QPointer<QVPopUpButton> i_sourceNamedClipboard;
    QPointer<QVPopUpButton> i_destinationNamedClipboard;
    ActionPaneBinder mFields;
};

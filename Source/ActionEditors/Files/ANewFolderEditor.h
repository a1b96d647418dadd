// The pane of New Folder: the folder's path; whether missing parent folders are made too is a
// toggle of the gear menu.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"

class ANewFolder;

class ANewFolderEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* destination MEMBER i_destination)
    Q_PROPERTY(QVButton* destinationButton MEMBER i_destinationButton)
public:
    static void Register();
    ANewFolderEditor();
    ~ANewFolderEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ANewFolder"); }
    void initializeDetailView() override { mFields.initialize(); }
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;

    Q_INVOKABLE void doCreateIntermediate(QObject* sender);

    ANewFolder* thisMacroAction() const;

private:
    QPointer<QVTextField> i_destination;
    QPointer<QVButton> i_destinationButton;
    ActionPaneBinder mFields;
};

// The pane of Search and Replace: where the text comes from and goes, the search kind, the
// search and replacement texts, which occurrences (in the gear menu), and below them the live
// preview of the text now and what the replacement would make of it.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/Shared/ActionPaneFields.h"
#include "ActionEditors/Shared/ActionTextSourceDestinationPane.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"

class ASearchReplace;

class ASearchReplaceEditor : public ActionTextSourceDestinationPane,
                             public InsertTokenPopupMenuProtocol,
                             public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* menu MEMBER i_menu)
    Q_PROPERTY(QVTextField* search MEMBER i_search)
    Q_PROPERTY(QVTextField* replace MEMBER i_replace)
    Q_PROPERTY(QVPopUpButton* insertToken MEMBER i_insertToken)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_displayView)
public:
    static void Register();
    ASearchReplaceEditor();
    ~ASearchReplaceEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASearchReplace"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return sourceFirstResponderOr(i_search); }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    Q_INVOKABLE void doWhichMenu(QObject* sender);
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    ASearchReplace* thisMacroAction() const;
    VariableTransformationDisplay* display() const { return mDisplay.get(); }
    void updateResult();

protected:
    ActionTextSource* paneSource() override;
    ActionTextDestination* paneDestination() override;
    void textSourceOrDestinationChanged() override { updateResult(); }

private:
    QPointer<QVPopUpButton> i_menu;
    QPointer<QVTextField> i_search;
    QPointer<QVTextField> i_replace;
    QPointer<QVPopUpButton> i_insertToken;
    QPointer<QVTextView> i_displayView;
    std::unique_ptr<InsertTokenPopupMenuController> i_insertTokenPopupMenuController;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
    ActionPaneBinder mFields;
};

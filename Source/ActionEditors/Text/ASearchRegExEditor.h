// The pane of Search using Regular Expression: where the text comes from, the match mode, the
// pattern, and one capture row per variable the pattern fills, each showing what it would
// receive from the source's text now.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "ActionEditors/Shared/ActionTextSourceController.h"
#include "ActionEditors/Text/SearchVariableCaptureController.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class ASearchRegEx;

class ASearchRegExEditor : public ActionEditorPane,
                           public InsertTokenPopupMenuProtocol,
                           public ActionTextSourceProtocol,
                           public SearchVariableCaptureProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* textSourceViewHolder MEMBER i_textSourceViewHolder)
    Q_PROPERTY(QVPopUpButton* menu MEMBER i_menu)
    Q_PROPERTY(QVTextField* search MEMBER i_search)
    Q_PROPERTY(QVPopUpButton* insertToken MEMBER i_insertToken)
    Q_PROPERTY(QVView* captureList MEMBER i_captureList)
public:
    static void Register();
    ASearchRegExEditor();
    ~ASearchRegExEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASearchRegEx"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    void largeTextChanged() override;
    void namedClipboardsChanged() override;
    bool respondsToActionListUpdaterUpdate() const override { return true; }
    void actionListUpdaterUpdate() override;
    void viewListItemWillBeRemovedFromViewList() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    Q_INVOKABLE void doTextChanged(QObject* sender);
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;
    void actionTextSourceControllerSetSource(ActionTextSourceController* controller,
                                             const ActionTextSource& source) override;
    void searchVariableCaptureControllerSetVariableList(SearchVariableCaptureController* controller,
                                                        const QStringList& names) override;
    std::optional<QStringList> searchVariableCaptureControllerCurrentResults(
        SearchVariableCaptureController* controller) override;
    int searchVariableCaptureControllerIsAvailable(SearchVariableCaptureController* controller) override;

    ASearchRegEx* thisMacroAction() const;
    ActionTextSourceController* sourceController() const { return i_actionTextSourceController.get(); }
    SearchVariableCaptureController* captures() const { return i_searchVariableCaptureController.get(); }

private:
    bool mayEdit() const;

    QPointer<QVView> i_textSourceViewHolder;
    QPointer<QVPopUpButton> i_menu;
    QPointer<QVTextField> i_search;
    QPointer<QVPopUpButton> i_insertToken;
    QPointer<QVView> i_captureList;
    std::unique_ptr<ActionTextSourceController> i_actionTextSourceController;
    std::unique_ptr<InsertTokenPopupMenuController> i_insertTokenPopupMenuController;
    std::unique_ptr<SearchVariableCaptureController> i_searchVariableCaptureController;
    ActionPaneBinder mFields;
};

// The pane of Insert Text: how the text goes in (typed, pasted plain or styled, or shown), the
// text itself (styled only for pasting with styles and showing in a window), the token
// processing mode and, for typing, the application it is sent to (both in the gear menu).
// Trying the action shows its text in a window instead of inserting it.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Popups/ActionApplicationMenuController.h"
#include "HIFramework/QVPopUpButton.h"

class AInsertText;

class AInsertTextEditor : public ActionEditorPane,
                          public ActionOnChangeTextViewDelegate,
                          public InsertTokenPopupMenuProtocol,
                          public ActionApplicationMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* actionMenu MEMBER i_actionMenu)
    Q_PROPERTY(ActionOnChangeTextView* text MEMBER i_text)
    Q_PROPERTY(QVPopUpButton* insertToken MEMBER i_insertToken)
public:
    static void Register();
    AInsertTextEditor();
    ~AInsertTextEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AInsertText"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_text; }
    std::optional<QString> alternateToTryButtonName() override;
    std::unique_ptr<HBaseAction> copyActionToTry() override;
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    void largeTextChanged() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    // Stores the view's text in the form its mode holds, and commits.
    void setActionTextValue();
    // The view holds styled text exactly for the kinds that keep styles.
    void updateTextMode();
    static bool KeepsStyles(int32_t kind);

    void doTextChanged(ActionOnChangeTextView* view) override;
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;
    Q_INVOKABLE void doProcessingModeMenu(QObject* sender);

    XApplicationIdentifier actionApplicationMenuCurrentEntry(ActionApplicationMenuController* menu) override;
    void actionApplicationMenuSelectApplication(ActionApplicationMenuController* menu,
                                                const XApplicationIdentifier& application) override;
    void actionApplicationMenuSelectFrontApplicationEntry(ActionApplicationMenuController* menu) override;
    QVWindow* actionApplicationMenuParentWindow() override;
    bool listAllApplications() const override { return i_listAllApplications; }
    void setListAllApplications(bool all) override { i_listAllApplications = all; }

    AInsertText* thisMacroAction() const;
    ActionOnChangeTextView* textView() const { return i_text; }

private:
    QPointer<QVPopUpButton> i_actionMenu;
    QPointer<ActionOnChangeTextView> i_text;
    QPointer<QVPopUpButton> i_insertToken;
    std::unique_ptr<InsertTokenPopupMenuController> i_insertTokenPopupMenuController;
    bool i_listAllApplications = false;
    ActionPaneBinder mFields;
};

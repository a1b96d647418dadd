// The editor of a condition list: the match mode and one row per condition, each row hosting
// the pane of its condition's type (from ConditionEditorRegistry), plus a trailing add row whose
// add button pops up the 26 condition types. The controller keeps its own working copy of the
// list and reports every change, with the whole list, to its delegate (the action pane that
// embeds it), which copies it into its action and commits. An edit inside a pane is stored in
// place: the rows are not rebuilt while the user types. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "ConditionEditors/ConditionEditorProtocol.h"
#include "Conditions/CConditionList.h"
#include "EditorFields/Rows/AddRemoveController.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

class AddRemoveConditionController;

class AddRemoveConditionProtocol
{
public:
    virtual ~AddRemoveConditionProtocol() = default;
    virtual void setConditionListForAddRemoveConditionChanged(const CConditionList& conditions,
                                                              AddRemoveConditionController* controller) = 0;
};

// One condition: its editor description above the pane of its type. Layout
// "AddRemoveConditionEntryView".
class AddRemoveConditionEntryController : public AddRemoveEntryController, public ConditionEditorRow
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_conditionDescrition MEMBER i_conditionDescrition)
public:
    explicit AddRemoveConditionEntryController(AddRemoveEntryProtocol* controller = nullptr);
    ~AddRemoveConditionEntryController() override;

    QString nibName() override { return QStringLiteral("AddRemoveConditionEntryView"); }
    // Shows the condition: the pane is kept for a condition of the same type, else replaced.
    // Returns the pane's control that should take the focus, or null.
    QObject* setCondition(const CBaseCondition* condition);
    const CBaseCondition* condition() const;
    ConditionEditorProtocol* pane() const { return i_conditionEditor.get(); }
    QVTextField* descriptionField() const { return i_conditionDescrition; }

    void conditionEditorSave(ConditionEditorProtocol* pane) override;
    void setHasInfo(bool hasInfo) override;
    void addRemoveEntryWasRemoved(QWidget* holder = nullptr) override;

    // The height of a row without a pane, taken once from the first row that shows a condition.
    static int BaseHeight();

private:
    void DropPane();

    QPointer<QVTextField> i_conditionDescrition;
    std::unique_ptr<ConditionEditorProtocol> i_conditionEditor;
    bool i_ignoreChanges = false;
};

class AddRemoveConditionController : public QObject, public AddRemoveProtocol, public AddRemoveEntryProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* i_conditionInsertionSpot MEMBER i_conditionInsertionSpot)
    Q_PROPERTY(QVPopUpButton* i_newConditionMenuButton MEMBER i_newConditionMenuButton)
    Q_PROPERTY(QVPopUpButton* i_conditionListMatchButton MEMBER i_conditionListMatchButton)
public:
    AddRemoveConditionController() = default;
    ~AddRemoveConditionController() override;

    static void InstallClasses();

    AddRemoveConditionProtocol* delegate() const { return i_delegate; }
    void setDelegate(AddRemoveConditionProtocol* delegate) { i_delegate = delegate; }
    void setInsertionSpot(QVView* view) { i_conditionInsertionSpot = view; }
    void setNewConditionMenuButton(QVPopUpButton* button);
    void setMatchButton(QVPopUpButton* button);

    void setConditionList(const CConditionList& conditions);
    const CConditionList& conditions() const { return i_conditions; }
    void setConditions();
    AddRemoveController* list() const { return i_conditionsController.get(); }
    AddRemoveConditionEntryController* row(int64_t index) const;

    Q_INVOKABLE void doConditionListMatchChanged(QObject* sender);
    Q_INVOKABLE void doAddCondition(QObject* sender);
    Q_INVOKABLE void doHelpOnCondition(QObject* sender);
    // Appends the condition, tells the delegate and shows it with the focus in its pane.
    void addNewCondition(std::unique_ptr<CBaseCondition> condition);
    void setupNewConditionMenu();
    // One prototype of each type, sorted by sort description (plain code-unit order); built once
    // per process.
    static const std::vector<std::unique_ptr<CBaseCondition>>& SortedPrototypes();

    // ---- The list's owner
    int64_t addRemoveControllerCountEntries(AddRemoveController* list) override;
    std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController* list, int64_t index,
                                               QPointer<QObject>* desiredFirstResponder) override;
    bool addRemoveControllerIsDifferentToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                               int64_t index) override;
    void addRemoveControllerSetInfoToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                           int64_t index) override;

    // ---- The rows' owner
    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override;
    bool addRemoveEntryAddButtonPopupsUp(AddRemoveEntryController*) override { return true; }
    QVPopUpButton* addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*) override;
    void addRemoveEntryAddButtonWillPopup(AddRemoveEntryController*, QVButton*) override;
    void addRemoveEntryAddButtonFinishedPopup(AddRemoveEntryController*, QVButton*) override;

private:
    void TellDelegate();
    std::unique_ptr<CBaseCondition> ChosenCondition() const;

    AddRemoveConditionProtocol* i_delegate = nullptr;
    CConditionList i_conditions;
    QPointer<QVView> i_conditionInsertionSpot;
    QPointer<QVPopUpButton> i_newConditionMenuButton;
    QPointer<QVPopUpButton> i_conditionListMatchButton;
    std::unique_ptr<AddRemoveController> i_conditionsController;
    QByteArray i_savedAction;
    bool i_adding = false;
    bool i_haveSetupNewConditionMenu = false;
    bool i_shouldDoHelpCondition = false;
};

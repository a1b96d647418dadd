// The pane of Set Action Delay: set or reset, the delay kind, the value (a calculation with its
// live result below) and for this macro or permanently. While the pane is open it remembers the
// value typed for each kind, so trying another kind and coming back loses nothing; a kind not
// met yet starts from its default.
#pragma once

#include <QHash>
#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"

class ASetActionDelay;

class ASetActionDelayEditor : public ActionEditorPane, public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* value MEMBER i_value)
    Q_PROPERTY(QVView* valueContainer MEMBER i_valueContainer)
    Q_PROPERTY(QVPopUpButton* reset MEMBER i_reset)
    Q_PROPERTY(QVPopUpButton* preference MEMBER i_preference)
    Q_PROPERTY(QVPopUpButton* permanently MEMBER i_permanently)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_variableTransformationDisplayView)
public:
    static void Register();
    ASetActionDelayEditor();
    ~ASetActionDelayEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetActionDelay"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_value; }
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;

    Q_INVOKABLE void doPreferenceChanged(QObject* sender);

    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    // The kinds by display name, as the kind menu lists them.
    static const std::vector<std::pair<int32_t, QString>>& KindsByDisplayName();
    ASetActionDelay* thisMacroAction() const;
    VariableTransformationDisplay* display() const { return mDisplay.get(); }
    ActionPaneBinder* paneFields() override { return &mFields; }
    // The value slides shut while the action resets.
    void updateValueContainer(bool animate);
    void updateResult();

private:
    void fillMenu();

    QPointer<QVTextField> i_value;
    QPointer<QVView> i_valueContainer;
    QPointer<QVPopUpButton> i_reset;
    QPointer<QVPopUpButton> i_preference;
    QPointer<QVPopUpButton> i_permanently;
    QPointer<QVTextView> i_variableTransformationDisplayView;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
    QHash<int32_t, QString> i_values;
    ActionPaneBinder mFields;
};

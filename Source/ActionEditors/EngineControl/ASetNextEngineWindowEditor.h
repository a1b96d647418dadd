// The pane of Set Next Engine Window: the window action and the four calculations it uses, the
// first pair the position (the size for Resize Window To), the second the size for Move and
// Resize. A size is at least 1; a position may go as far negative as the field's maximum.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"

class NumberExpressionStepperExpansionController4;

class ASetNextEngineWindowEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* windowAction MEMBER i_windowAction)
    Q_PROPERTY(QVTextField* horizontal MEMBER i_horizontal)
    Q_PROPERTY(QVStepper* horizontalStepper MEMBER i_horizontalStepper)
    Q_PROPERTY(QVTextField* vertical MEMBER i_vertical)
    Q_PROPERTY(QVStepper* verticalStepper MEMBER i_verticalStepper)
    Q_PROPERTY(QVTextField* width MEMBER i_width)
    Q_PROPERTY(QVStepper* widthStepper MEMBER i_widthStepper)
    Q_PROPERTY(QVTextField* height MEMBER i_height)
    Q_PROPERTY(QVStepper* heightStepper MEMBER i_heightStepper)
public:
    static void Register();
    ASetNextEngineWindowEditor();
    ~ASetNextEngineWindowEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetNextEngineWindow"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;

    // After the window action changed: limits, and the position field takes the keyboard unless
    // one of the four has it.
    void windowActionChanged();
    ActionPaneBinder* paneFields() override { return &mFields; }

    // Shows the fields the window action uses, then sets the limits.
    void updateWindowVisibles();

private:
    void setNumberLimits();

    QPointer<QVPopUpButton> i_windowAction;
    QPointer<QVTextField> i_horizontal;
    QPointer<QVStepper> i_horizontalStepper;
    QPointer<QVTextField> i_vertical;
    QPointer<QVStepper> i_verticalStepper;
    QPointer<QVTextField> i_width;
    QPointer<QVStepper> i_widthStepper;
    QPointer<QVTextField> i_height;
    QPointer<QVStepper> i_heightStepper;
    ActionPaneBinder mFields;
    std::unique_ptr<NumberExpressionStepperExpansionController4> mExpansionSize;
};

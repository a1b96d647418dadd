// The pane of Delete Past Clipboard: which clipboard of the history, counted back, as a number
// or a calculation.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"

class NumberExpressionStepperExpansionController1;

class ADeletePastClipboardEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* pastClipboard MEMBER i_pastClipboard)
    Q_PROPERTY(QVStepper* pastClipboardStepper MEMBER i_pastClipboardStepper)
public:
    static void Register();
    ADeletePastClipboardEditor();
    ~ADeletePastClipboardEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ADeletePastClipboard"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

private:
    QPointer<QVTextField> i_pastClipboard;
    QPointer<QVStepper> i_pastClipboardStepper;
    ActionPaneBinder mFields;
    std::unique_ptr<NumberExpressionStepperExpansionController1> mExpansion;
};

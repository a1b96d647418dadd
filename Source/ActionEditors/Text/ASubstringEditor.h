// The pane of Substring: where the text comes from and goes, the range (with its delete
// variant in the same menu: tag = range kind, plus 10 to delete the range) and the range's one
// or two numbers, whose arrows show which way each counts.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/Shared/ActionPaneFields.h"
#include "ActionEditors/Shared/ActionTextSourceDestinationPane.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "Utility/Text/StringRange.h"

class ASubstring;
class NumberExpressionStepperExpansionController2;

class ASubstringEditor : public ActionTextSourceDestinationPane
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* stringRangeMenu MEMBER i_stringRangeMenu)
    Q_PROPERTY(QVTextField* first MEMBER i_firstField)
    Q_PROPERTY(QVStepper* firstStepper MEMBER i_firstStepper)
    Q_PROPERTY(QVTextField* firstPrefix MEMBER i_firstPrefix)
    Q_PROPERTY(QVTextField* second MEMBER i_secondField)
    Q_PROPERTY(QVStepper* secondStepper MEMBER i_secondStepper)
    Q_PROPERTY(QVTextField* secondPrefix MEMBER i_secondPrefix)
public:
    static void Register();
    ASubstringEditor();
    ~ASubstringEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASubstring"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    Q_INVOKABLE void doStringRangeChanged(QObject* sender);
    void setupExpansion();

    // The range menu's tag of a range kind and its delete flag.
    static int64_t RangeTag(StringRangeType type, bool remove) { return int64_t(type) + (remove ? 10 : 0); }
    ASubstring* thisMacroAction() const;

protected:
    ActionTextSource* paneSource() override;
    ActionTextDestination* paneDestination() override;

private:
    QPointer<QVPopUpButton> i_stringRangeMenu;
    QPointer<QVTextField> i_firstField;
    QPointer<QVStepper> i_firstStepper;
    QPointer<QVTextField> i_firstPrefix;
    QPointer<QVTextField> i_secondField;
    QPointer<QVStepper> i_secondStepper;
    QPointer<QVTextField> i_secondPrefix;
    std::unique_ptr<NumberExpressionStepperExpansionController2> i_expansion;
    ActionPaneBinder mFields;
};

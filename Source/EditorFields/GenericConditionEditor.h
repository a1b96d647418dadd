// The editor's side of a generic condition: the operator pop-up offered for a text source, its
// read-only form, and the completion kind of the value field that goes with the operator.
#pragma once

#include <cstdint>

#include <QByteArray>

#include "Conditions/GenericCondition.h"

class ActionOnChangeTextField;
class QObject;
class QVPopUpButton;

// Which kinds beyond the source's own the pop-up offers.
enum GenericConditionInclude : uint32_t
{
    kGenericConditionIncludeOtherwise = 1,
    kGenericConditionIncludeNumeric = 2,
    kGenericConditionIncludeStatus = 4,
    kGenericConditionIncludeOK = 8,
    kGenericConditionIncludeOnlyText = 16,
};

namespace GenericConditionEditor
{
// Refills the pop-up with the kinds offered for `sourceType` (an ActionTextSourceType) and the
// include bits, the condition's current kind always among them and selected.
void FillMenu(const GenericCondition& condition, QVPopUpButton* popup, QObject* target, const QByteArray& action,
              int32_t sourceType, uint32_t include);
// One item without an action showing the current kind.
void SetMenu(const GenericCondition& condition, QVPopUpButton* popup);
// Text with tokens for the text comparisons, a calculation for the numeric ones, none otherwise.
void SetCompletion(const GenericCondition& condition, ActionOnChangeTextField* field);
} // namespace GenericConditionEditor

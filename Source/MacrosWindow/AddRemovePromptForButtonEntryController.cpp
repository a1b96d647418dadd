#include "MacrosWindow/AddRemovePromptForButtonEntryController.h"

#include "Prompts/QVPromptForUserInputController.h"
#include "MacrosWindow/EntryRowDescription.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString ButtonTitle(const QVariantMap& button)
{
    const QString title = PlistString(button.value(QVPromptForUserInputController::kButtonKey)).value_or(QString());
    return title.isEmpty() ? QStringLiteral("Button") : title;
}

// Any number other than zero cancels; a boolean counts as its number.
bool Cancels(const QVariantMap& button)
{
    const QVariant value = button.value(QVPromptForUserInputController::kCancelKey);
    if (const std::optional<bool> flag = PlistBool(value))
        return *flag;
    const std::optional<double> number = PlistReal(value);
    return number && int64_t(*number) != 0;
}
} // namespace

AddRemovePromptForButtonEntryController::AddRemovePromptForButtonEntryController(AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

QVTextField* AddRemovePromptForButtonEntryController::setButton(const QVariantMap& button)
{
    if (i_name)
        i_name->setStringValue(ButtonTitle(button));
    if (i_cancel)
        i_cancel->setState(Cancels(button) ? 1 : 0);
    return i_name;
}

QVariantMap AddRemovePromptForButtonEntryController::button() const
{
    return {{QVPromptForUserInputController::kButtonKey, i_name ? i_name->stringValue() : QString()},
            {QVPromptForUserInputController::kCancelKey, i_cancel && i_cancel->state() != 0}};
}

bool AddRemovePromptForButtonEntryController::isDifferentTo(const QVariantMap& button) const
{
    const QString title = i_name ? i_name->stringValue() : QString();
    const bool on = i_cancel && i_cancel->state() != 0;
    return title != ButtonTitle(button) || on != Cancels(button);
}

void AddRemovePromptForButtonEntryController::doTextChanged(QObject*)
{
    if (AddRemoveEntryProtocol* owner = controller())
        owner->addRemoveEntryReplaceWith(this, {this});
}

void AddRemovePromptForButtonEntryController::doCancelChanged(QObject* sender)
{
    doTextChanged(sender);
}

QString AddRemovePromptForButtonEntryController::description() const
{
    return EntryRowDescription(this, QStringLiteral(" (%1)").arg(i_name ? i_name->stringValue() : QString()));
}

#include "MacrosWindow/AddRemovePromptForVariableEntryController.h"

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "MacrosWindow/EntryRowDescription.h"
#include "XCAF/XPropertyList.h"

using namespace QVVariablesEditor;

namespace
{
// The sample value of each field type, in the order of the type names.
const QStringList& TypeDefaults()
{
    static const QStringList defaults{QString(),
                                      QString(),
                                      QString(),
                                      QStringLiteral("0|1"),
                                      QStringLiteral("Better|Good|Better|Best"),
                                      QStringLiteral("0,50,100,10"),
                                      QStringLiteral("67,156,250"),
                                      QStringLiteral("1609502400"),
                                      QStringLiteral("1609502400"),
                                      QStringLiteral("1609502400"),
                                      QStringLiteral("1609502400")};
    return defaults;
}

QString TextOf(const QVariantMap& map, const QString& key)
{
    return PlistString(map.value(key)).value_or(QString());
}
} // namespace

AddRemovePromptForVariableEntryController::AddRemovePromptForVariableEntryController(
    AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

AddRemovePromptForVariableEntryController::~AddRemovePromptForVariableEntryController() = default;

QString AddRemovePromptForVariableEntryController::DefaultForType(int type)
{
    return TypeDefaults().value(type);
}

void AddRemovePromptForVariableEntryController::awakeFromNib()
{
    if (i_variablePopupMenu && i_name)
        i_variablePopupMenuController = std::make_unique<VariablePopupMenuController>(i_variablePopupMenu, i_name, this);
    if (i_typePopupButton)
    {
        i_typePopupButton->setPullsDown(true);
        // A pull-down's items are commands: each type sends the type action itself.
        for (QVMenuItem* item : i_typePopupButton->menu()->items().mid(1))
        {
            item->setTarget(this);
            item->setAction("doTypeChanged:");
        }
        connect(i_typePopupButton, &QVPopUpButton::willPopUp, this,
                &AddRemovePromptForVariableEntryController::popupButtonWillPopUp);
    }
}

QVTextField* AddRemovePromptForVariableEntryController::setVariable(const QVariantMap& variable)
{
    const QString name = TextOf(variable, QVPromptForUserInputController::kVariableKey);
    i_variableName = name.isEmpty() ? QStringLiteral("VarName") : name;
    if (i_name)
        i_name->setStringValue(i_variableName);
    if (i_value)
        i_value->setStringValue(TextOf(variable, QVPromptForUserInputController::kDefaultKey));
    const qsizetype type =
        QVPromptForUserInputController::TypeNames().indexOf(TextOf(variable, QVPromptForUserInputController::kTypeKey));
    i_type = type < 0 ? 0 : int(type);
    return i_name;
}

QVariantMap AddRemovePromptForVariableEntryController::variable() const
{
    return {{QVPromptForUserInputController::kVariableKey, i_variableName},
            {QVPromptForUserInputController::kDefaultKey, i_value ? i_value->stringValue() : QString()},
            {QVPromptForUserInputController::kTypeKey, QVPromptForUserInputController::TypeNames().value(i_type)}};
}

bool AddRemovePromptForVariableEntryController::isDifferentTo(const QVariantMap& variable) const
{
    const QString value = i_value ? i_value->stringValue() : QString();
    return i_variableName != TextOf(variable, QVPromptForUserInputController::kVariableKey) ||
           value != TextOf(variable, QVPromptForUserInputController::kDefaultKey);
}

bool AddRemovePromptForVariableEntryController::canSetDefault() const
{
    const QString value = i_value ? i_value->stringValue() : QString();
    return value.isEmpty() || value == i_defaultSetTo;
}

void AddRemovePromptForVariableEntryController::setDefaultTo(const QString& value)
{
    if (!canSetDefault() || !i_value)
        return;
    i_value->setStringValue(value);
    i_defaultSetTo = value;
}

void AddRemovePromptForVariableEntryController::setHasInfo(bool hasInfo)
{
    AddRemoveEntryController::setHasInfo(hasInfo);
    for (QWidget* view : {static_cast<QWidget*>(i_name.data()), static_cast<QWidget*>(i_value.data()),
                          static_cast<QWidget*>(i_variablePopupMenu.data()),
                          static_cast<QWidget*>(i_typePopupButton.data())})
        if (view)
            view->setHidden(!hasInfo);
}

void AddRemovePromptForVariableEntryController::HandToOwner()
{
    if (AddRemoveEntryProtocol* owner = controller())
        owner->addRemoveEntryReplaceWith(this, {this});
}

void AddRemovePromptForVariableEntryController::variableChanged()
{
    if (!i_name)
        return;
    const std::optional<QString> valid =
        SetVariableFieldColor(i_name, kColorDisallowIndex, kColorDisallowTextTokens, kColorSetLastSelected,
                              kColorDisallowEmpty);
    if (!valid)
        return;
    i_variableName = *valid;
    HandToOwner();
}

void AddRemovePromptForVariableEntryController::doNameChanged(QObject*)
{
    variableChanged();
}

void AddRemovePromptForVariableEntryController::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    variableChanged();
}

void AddRemovePromptForVariableEntryController::doValueChanged(QObject*)
{
    HandToOwner();
}

void AddRemovePromptForVariableEntryController::doTypeChanged(QObject* sender)
{
    if (!i_typePopupButton)
        return;
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    const qsizetype chosen =
        item ? i_typePopupButton->menu()->items().indexOf(item) : i_typePopupButton->indexOfSelectedItem();
    i_type = int(chosen) - 1;
    if (i_type >= 0 && i_type < int(QVPromptForUserInputController::TypeNames().size()))
        setDefaultTo(DefaultForType(i_type));
    HandToOwner();
}

void AddRemovePromptForVariableEntryController::popupButtonWillPopUp()
{
    if (!i_typePopupButton)
        return;
    const QList<QVMenuItem*> items = i_typePopupButton->menu()->items();
    for (QVMenuItem* item : items)
        item->setState(0);
    if (QVMenuItem* current = items.value(i_type + 1))
        current->setState(1);
    i_typePopupButton->selectItemAtIndex(i_type + 1);
}

QString AddRemovePromptForVariableEntryController::description() const
{
    return EntryRowDescription(this, QStringLiteral(" (%1:%2)").arg(i_variableName, i_value ? i_value->stringValue() : QString()));
}

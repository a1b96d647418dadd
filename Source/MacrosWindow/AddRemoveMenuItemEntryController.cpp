#include "MacrosWindow/AddRemoveMenuItemEntryController.h"

#include "MacrosWindow/EntryRowDescription.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct MenuItemKind
{
    const char* labelKey;
    bool canAdd;
    bool canRemove;
};

constexpr MenuItemKind kMenuItemKinds[] = {
    {"kAddRemoveMenuItemEntryControllerTitle", false, false},
    {"kAddRemoveMenuItemEntryControllerSubmenu", true, true},
    {"kAddRemoveMenuItemEntryControllerItem", true, false},
};
} // namespace

AddRemoveMenuItemEntryController::AddRemoveMenuItemEntryController(AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

QString AddRemoveMenuItemEntryController::name() const
{
    return i_name ? i_name->stringValue() : QString();
}

void AddRemoveMenuItemEntryController::setName(const QString& name)
{
    if (i_name)
        i_name->setStringValue(name);
}

void AddRemoveMenuItemEntryController::setKind(int32_t kind)
{
    QVAssertText(kind >= kTitle && kind <= kItem, "kind 0 to 2");
    i_kind = kind;
    const MenuItemKind& facts = kMenuItemKinds[std::clamp(kind, int32_t(kTitle), int32_t(kItem))];
    setCanAdd(facts.canAdd);
    setCanRemove(facts.canRemove);
    setHasInfo(true);
    if (i_label)
        i_label->setStringValue(qvr::localized(QString::fromLatin1(facts.labelKey)));
}

void AddRemoveMenuItemEntryController::doTextChanged(QObject*)
{
    if (AddRemoveEntryProtocol* owner = controller())
        owner->addRemoveEntryReplaceWith(this, {this});
}

QString AddRemoveMenuItemEntryController::description() const
{
    return EntryRowDescription(this, QStringLiteral(":%1 (%2)").arg(i_label ? i_label->stringValue() : QString(), name()));
}

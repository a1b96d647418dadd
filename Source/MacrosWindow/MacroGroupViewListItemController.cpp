#include "MacrosWindow/MacroGroupViewListItemController.h"

#include <QImage>

#include "MFramework/XIcon.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupMenuController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowDisabledGroupHolder.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

const QString& MacroGroupViewListItemController::kDisabledGroupHolderUID()
{
    static const QString uid = QStringLiteral("Disabled Group Holder");
    return uid;
}

std::shared_ptr<MacroGroupViewListItemController>
MacroGroupViewListItemController::initWithViewListController(MacrosWindowController* window,
                                                             const MMacroSerializedObject* entry)
{
    std::shared_ptr<MacroGroupViewListItemController> self(new MacroGroupViewListItemController());
    self->i_macroViewListItem = new MacroViewListItem(self);
    self->i_viewListController = window;
    self->i_disabledGroupHolder = entry == nullptr;
    self->setMacroGroupEntry(entry);
    if (self->i_disabledGroupHolder)
        self->setDisabledGroupHolderDisabledGroupCount(0, 0);
    if (ViewList* list = window ? window->groupsViewList() : nullptr)
        list->addViewListItem(self->i_macroViewListItem);
    return self;
}

void MacroGroupViewListItemController::setMacroGroupEntry(const MMacroSerializedObject* entry)
{
    if (i_disabledGroupHolder)
    {
        QVAssertText(!entry, "!inMacroGroupEntry");
        return;
    }
    QVAssertText(entry, "inMacroGroupEntry");
    if (!entry)
        return;
    i_macroGroupEntry = entry;
    if (!i_macroViewListItem)
        return;
    i_macroViewListItem->setTitle(entry->GetName());
    i_macroViewListItem->setImage(MacroViewListItemController::RowImage(entry->GetXIconWithDisabledBadge()));
    if (const MMacroGroup* group = entry->GetAsMacroGroup())
    {
        i_macroViewListItem->setItemEnabled(group->IsActiveForThisMac());
        if (group->IsDefaultMacroGroup())
            i_macroViewListItem->setTag(kGlobalMacroGroupRowTag);
    }
    else
    {
        i_macroViewListItem->setItemEnabled(true);
    }
}

void MacroGroupViewListItemController::doUpdateEnableDisplay()
{
    QVAssertText(!i_disabledGroupHolder, "!i_disabledGroupHolder");
    if (i_disabledGroupHolder)
        return;
    const MMacroSerializedObject* entry = macroGroupEntry();
    QVAssertText(entry, "macroGroupEntry");
    if (entry)
        setMacroGroupEntry(entry);
}

void MacroGroupViewListItemController::setDisabledGroupHolderDisabledGroupCount(int count, int displayed)
{
    if (!i_macroViewListItem)
        return;
    const QString inner = MacrosWindowDisabledGroupHolder::Title(count, displayed);
    i_macroViewListItem->setTitle(QVFormat(qvr::localized(QStringLiteral("DisabledGroupNameFormat")), inner));
    i_macroViewListItem->setImage(MacroViewListItemController::HolderImage());
    i_macroViewListItem->setItemEnabled(false);
}

MMacroGroup* MacroGroupViewListItemController::macroGroup() const
{
    MMacroSerializedObject* entry = macroGroupEntry();
    return entry ? entry->GetAsMacroGroup() : nullptr;
}

MMacroSmartGroup* MacroGroupViewListItemController::macroSmartGroup() const
{
    MMacroSerializedObject* entry = macroGroupEntry();
    return entry ? entry->GetAsMacroSmartGroup() : nullptr;
}

bool MacroGroupViewListItemController::isDefaultMacroGroup() const
{
    const MMacroGroup* group = macroGroup();
    return group && group->IsDefaultMacroGroup();
}

std::optional<QString> MacroGroupViewListItemController::uid() const
{
    if (i_disabledGroupHolder)
        return kDisabledGroupHolderUID();
    const MMacroSerializedObject* entry = macroGroupEntry();
    QVAssertText(entry, "macroGroupEntry");
    return entry ? std::optional<QString>(entry->GetUID()) : std::nullopt;
}

std::optional<QString> MacroGroupViewListItemController::name() const
{
    if (i_disabledGroupHolder)
        return i_macroViewListItem ? std::optional<QString>(i_macroViewListItem->title()) : std::nullopt;
    const MMacroSerializedObject* entry = macroGroupEntry();
    QVAssertText(entry, "macroGroupEntry");
    return entry ? std::optional<QString>(entry->GetName()) : std::nullopt;
}

void MacroGroupViewListItemController::viewListItemDidDoubleClick()
{
    MacrosWindowController* window = i_viewListController;
    if (window && (i_disabledGroupHolder || macroGroupEntry()))
        window->doubleClickMacroGroup(this);
}

std::optional<QString> MacroGroupViewListItemController::viewListItemAccessibilityString()
{
    return i_macroViewListItem ? std::optional<QString>(i_macroViewListItem->title()) : std::nullopt;
}

std::optional<QString> MacroGroupViewListItemController::viewListItemAccessibilityRoleDescription()
{
    if (isMacroGroup())
        return i_macroViewListItem && i_macroViewListItem->itemEnabled() ? QStringLiteral("Macro Group")
                                                                         : QStringLiteral("Disabled Macro Group");
    return QStringLiteral("Smart Group");
}

void MacroGroupViewListItemController::updateContextualMenu(QVMenu* menu, const ViewListControllers& controllers)
{
    MacroGroupMenuController::sharedMacroGroupMenuController().menuNeedsUpdateForControllers(menu, controllers);
}

void MacroGroupViewListItemController::menuDidClose(QVMenu* menu)
{
    MacroGroupMenuController::sharedMacroGroupMenuController().menuDidClose(menu);
}

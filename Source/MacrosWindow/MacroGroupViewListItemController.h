// A row of the Macros window's group list: one macro group or smart group, held by its UID so
// that the row never keeps a pointer into the macro domain across a rebuild, or the row that
// stands for the disabled macro groups while they are hidden (the holder).
//
// The list keeps the controller alive while its row is in the list; the controller keeps the
// window weakly. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QString>

#include "Macros/MCachedMacroSerializedObject.h"
#include "MacrosWindow/MacrosWindowListRowController.h"

class MMacroGroup;
class MMacroSerializedObject;
class MMacroSmartGroup;
class MacroViewListItem;
class MacrosWindowController;

class MacroGroupViewListItemController : public MacrosWindowListRowController,
                                         public std::enable_shared_from_this<MacroGroupViewListItemController>
{
public:
    // The tag of the global macro group's row (the tutorial finds the row by it).
    static constexpr int64_t kGlobalMacroGroupRowTag = 967001;
    static const QString& kDisabledGroupHolderUID();

    // A row for `entry` (a macro group or smart group), or the holder when none is given, added
    // to the window's group list.
    static std::shared_ptr<MacroGroupViewListItemController>
    initWithViewListController(MacrosWindowController* window, const MMacroSerializedObject* entry);
    static std::shared_ptr<MacroGroupViewListItemController>
    initWithViewListControllerMacroDisableGroupHolder(MacrosWindowController* window)
    {
        return initWithViewListController(window, nullptr);
    }

    void setMacroGroupEntry(const MMacroSerializedObject* entry);
    void doUpdateEnableDisplay();
    void clearMacroGroupEntry() { i_macroGroupEntry = nullptr; }
    void setDisabledGroupHolderDisabledGroupCount(int count, int displayed);

    MMacroSerializedObject* macroGroupEntry() const { return i_macroGroupEntry.Get(); }
    MMacroGroup* macroGroup() const;
    MMacroSmartGroup* macroSmartGroup() const;
    bool isMacroGroup() const { return macroGroup() != nullptr; }
    bool isMacroSmartGroup() const { return macroSmartGroup() != nullptr; }
    bool isDefaultMacroGroup() const;
    bool isDisabledGroupHolder() const { return i_disabledGroupHolder; }
    // Empty while the row's object no longer exists.
    std::optional<QString> uid() const;
    std::optional<QString> name() const;
    // The stored UID, whether or not its object still exists.
    QString storedUID() const { return i_macroGroupEntry.GetUID(); }


    // ---- ViewListItemProtocol ----
    void viewListItemDidDoubleClick() override;
    std::optional<QString> viewListItemAccessibilityString() override;
    std::optional<QString> viewListItemAccessibilityRoleDescription() override;

    void menuDidClose(QVMenu* menu) override;

protected:
    void updateContextualMenu(QVMenu* menu, const ViewListControllers& controllers) override;

private:
    MacroGroupViewListItemController() = default;

    MCachedMacroSerializedObject i_macroGroupEntry;
    bool i_disabledGroupHolder = false;
};

// A row of the Macros window's macro list: one macro held by its UID, or the row that stands for
// the macros the search hides (the holder). Macro rows are many and the list is rebuilt often, so
// their controllers, with their row views, come back to a process-wide spare pool when the list
// lets go of them and are set up afresh when taken again. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <QVariant>

#include "Macros/MCachedMacroSerializedObject.h"
#include "MacrosWindow/MacrosWindowListRowController.h"

class MMacro;
class QImage;
class XIcon;
class MacroViewListItem;
class MacrosWindowController;
class StringSearcher;

class MacroViewListItemController : public MacrosWindowListRowController,
                                         public std::enable_shared_from_this<MacroViewListItemController>
{
public:
    static const QString& kFilteredMacroHolderUID();
    // The count a new holder shows until the list sets the real one.
    static constexpr int64_t kUnsetFilteredMacroCount = 999;

    // A row for `macro` (the holder with none) added to the window's macro list: a spare whose
    // view has left its list when there is one, else a new one.
    static std::shared_ptr<MacroViewListItemController>
    macroViewListItemControllerWithViewListController(MacrosWindowController* window, const MMacro* macro);
    static std::shared_ptr<MacroViewListItemController>
    macroViewListFilteredMacroHolderItemControllerWithViewListController(MacrosWindowController* window)
    {
        return macroViewListItemControllerWithViewListController(window, nullptr);
    }
    // Adds `count` new spares (the window makes one per macro before its first list).
    static void cacheMacroViewListItemControllers(int64_t count);
    static size_t spareCount();
    // Every spare measures itself again for the new text size.
    static void largeTextChangedForSpares();
    // The image a row of either list shows for an icon, and the dimmed folder of the holder rows
    // (made once).
    static QImage RowImage(const XIcon& icon);
    // The same with the icon's saved data read already.
    static QImage RowImage(const XIcon& icon, const QVariant& saved);
    static const QImage& HolderImage();

    void setupWithViewListController(MacrosWindowController* window, const MMacro* macro);
    void setMacro(const MMacro* macro);
    void doUpdateEnableDisplay();
    void clearMacro() { i_macro = nullptr; }
    void setFilteredMacroHolderFilteredMacroCount(int64_t count);
    // 0 when the search holds no term or the macro matches it, else 1.
    void setDestinationIncludeStateBasedOnSearch(StringSearcher& searcher);
    // The same for the row's macro found already (the rebuild has it at hand).
    void setDestinationIncludeStateBasedOnSearch(StringSearcher& searcher, const MMacro* found);

    MMacro* macro() const;
    bool isFilteredMacroHolder() const { return i_filteredMacroHolder; }
    std::optional<QString> uid() const;
    QString storedUID() const { return i_macro.GetUID(); }
    const QString& accessibility() const;

    // ---- ViewListItemProtocol ----
    std::optional<QString> viewListItemAccessibilityString() override;
    void viewListItemNeedsContent() override;
    std::optional<QString> viewListItemAccessibilityRoleDescription() override;
    std::optional<bool> viewListItemDoesNotWantSelectAll() override { return i_filteredMacroHolder; }
    void viewListItemWillBeRemovedFromViewList() override;
    // A row whose macro is gone, and the holder, ignore double clicks.
    void viewListItemDidDoubleClick() override;

protected:
    void updateContextualMenu(QVMenu* menu, const ViewListControllers& controllers) override;

private:
    MacroViewListItemController() = default;
    static std::shared_ptr<MacroViewListItemController> Make();
    // Fills the row in from the macro: title, trigger, enabled state, icon.
    void BindMacro(const MMacro* found);

    MCachedMacroSerializedObject i_macro;
    QString i_accessibility;
    bool i_filteredMacroHolder = false;
    // What the shown image was drawn from (invalid: nothing to compare with).
    QVariant mImageKey;
    bool mImageDimmed = false;
};

#include "MacrosWindow/MacroViewListItemController.h"

#include <deque>

#include <QHash>

#include "Defines/QVAppearance.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "MacrosWindow/MacroMenuController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Never destroyed: spare rows are widgets, which must not outlive the application object.
// A deque: rows are taken from the front, which a vector would move whole for each.
std::deque<std::shared_ptr<MacroViewListItemController>>& SpareMacroRows()
{
    static auto* spares = new std::deque<std::shared_ptr<MacroViewListItemController>>();
    return *spares;
}
} // namespace

QImage MacroViewListItemController::RowImage(const XIcon& icon)
{
    return RowImage(icon, icon.GetSavedData());
}

QImage MacroViewListItemController::RowImage(const XIcon& icon, const QVariant& saved)
{
    // Most macros show one of a few icons (their group's, a registry entry): each is drawn once
    // and its rows share the image. Only icons saved as text are kept (images saved as data are
    // each their own); the appearance is part of the key, as templates are tinted for it.
    using Key = std::pair<QString, int>;
    static QHash<Key, QImage> drawn;
    const bool kept = saved.typeId() == QMetaType::QString;
    Key key;
    if (kept)
    {
        key = {saved.toString(), (icon.IsDimmed() ? 1 : 0) | (QVAppearance::IsDarkMode() ? 2 : 0)};
        if (const auto found = drawn.constFind(key); found != drawn.constEnd())
            return *found;
    }
    const std::optional<QVImage> image = icon.GetImageForDisplay();
    QImage made = image ? qvr::copyAsImageRef(*image) : QImage();
    if (kept)
    {
        constexpr qsizetype kMostKept = 512;
        if (drawn.size() >= kMostKept)
            drawn.clear();
        drawn.insert(key, made);
    }
    return made;
}

const QImage& MacroViewListItemController::HolderImage()
{
    static const QImage image = RowImage(XIcon(QVIconRegistry::kGenericFolder).DimmedIcon());
    return image;
}

const QString& MacroViewListItemController::kFilteredMacroHolderUID()
{
    static const QString uid = QStringLiteral("Filtered Macro Holder");
    return uid;
}

std::shared_ptr<MacroViewListItemController> MacroViewListItemController::Make()
{
    std::shared_ptr<MacroViewListItemController> self(new MacroViewListItemController());
    self->i_macroViewListItem = new MacroViewListItem(self);
    return self;
}

std::shared_ptr<MacroViewListItemController>
MacroViewListItemController::macroViewListItemControllerWithViewListController(MacrosWindowController* window,
                                                                               const MMacro* macro)
{
    std::shared_ptr<MacroViewListItemController> controller;
    auto& spares = SpareMacroRows();
    // A row still on its way out of a list stays in the pool.
    const auto free = std::find_if(spares.begin(), spares.end(), [](const auto& spare) {
        return spare->i_macroViewListItem && !spare->i_macroViewListItem->parentWidget();
    });
    if (free != spares.end())
    {
        controller = *free;
        spares.erase(free);
    }
    else
    {
        controller = Make();
    }
    controller->setupWithViewListController(window, macro);
    return controller;
}

void MacroViewListItemController::cacheMacroViewListItemControllers(int64_t count)
{
    auto& spares = SpareMacroRows();
    for (int64_t i = 0; i < count; ++i)
        spares.push_back(Make());
}

size_t MacroViewListItemController::spareCount()
{
    return SpareMacroRows().size();
}

void MacroViewListItemController::largeTextChangedForSpares()
{
    for (const auto& spare : SpareMacroRows())
        spare->largeTextChanged();
}

void MacroViewListItemController::setupWithViewListController(MacrosWindowController* window, const MMacro* macro)
{
    QVAssertText(i_macroViewListItem, "i_macroViewListItem");
    QVAssertText(window, "inController");
    QVAssertText(!i_macroViewListItem || !i_macroViewListItem->parentWidget(), "!i_macroViewListItem.superview");
    i_viewListController = window;
    i_filteredMacroHolder = macro == nullptr;
    // Nothing of the row's former macro survives.
    i_macro = nullptr;
    i_accessibility.clear();
    mImageKey = QVariant();
    if (i_macroViewListItem)
    {
        i_macroViewListItem->setTag(0);
        i_macroViewListItem->setSelected(false);
        i_macroViewListItem->setDestinationIncludeState(0);
        // A row keeps its place from the list it left: sorted by it, a reused row would move
        // among the new list's rows.
        i_macroViewListItem->setDestinationIndex(0);
    }
    setMacro(macro);
    if (i_filteredMacroHolder)
        setFilteredMacroHolderFilteredMacroCount(kUnsetFilteredMacroCount);
    if (ViewList* list = window ? window->macrosViewList() : nullptr; list && i_macroViewListItem)
        list->addViewListItem(i_macroViewListItem);
}

void MacroViewListItemController::setMacro(const MMacro* macro)
{
    if (i_filteredMacroHolder)
    {
        QVAssertText(!macro, "!inMacro");
        return;
    }
    QVAssertText(macro, "inMacro");
    i_macro = macro;
    if (!macro || !i_macroViewListItem)
    {
        i_accessibility = QStringLiteral("Nil");
        return;
    }
    // A row out of sight gets its text and icon when it is first shown or read: a window's list
    // of thousands shows a few dozen.
    if (i_macroViewListItem->isHidden())
    {
        i_macroViewListItem->setContentPending();
        return;
    }
    BindMacro(macro);
}

void MacroViewListItemController::viewListItemNeedsContent()
{
    if (i_filteredMacroHolder)
        return;
    // The row's macro as it is now; a row whose macro went keeps what it had.
    if (const MMacro* found = macro())
        BindMacro(found);
}

std::optional<QString> MacroViewListItemController::viewListItemAccessibilityString()
{
    if (i_macroViewListItem)
        i_macroViewListItem->ensureContent();
    return i_accessibility;
}

const QString& MacroViewListItemController::accessibility() const
{
    if (i_macroViewListItem)
        i_macroViewListItem->ensureContent();
    return i_accessibility;
}

void MacroViewListItemController::BindMacro(const MMacro* found)
{
    i_accessibility = QStringLiteral("Nil");
    const QString name = found->GetName();
    i_macroViewListItem->setTitle(name);
    i_accessibility = name;
    if (const TBaseTrigger* trigger = found->GetDisplayTriggerFromMacro(true))
    {
        const QString description = trigger->GetShortDescription();
        i_macroViewListItem->setTrigger(description);
        i_accessibility = name + QStringLiteral(". ") + description;
    }
    else
    {
        i_macroViewListItem->setTrigger(qvr::localized(QStringLiteral("NoTrigger")));
    }
    i_macroViewListItem->setItemEnabled(found->IsActive());
    // Every rebuild binds every row again: an icon drawn already for this row is not drawn again.
    const XIcon icon = found->GetXIconWithDisabledBadge();
    QVariant key = icon.GetSavedData();
    if (!key.isValid() || key != mImageKey || icon.IsDimmed() != mImageDimmed)
    {
        i_macroViewListItem->setImage(RowImage(icon, key));
        mImageDimmed = icon.IsDimmed();
        mImageKey = std::move(key);
    }
}

void MacroViewListItemController::doUpdateEnableDisplay()
{
    QVAssertText(!i_filteredMacroHolder, "!i_filteredMacroHolder");
    if (i_filteredMacroHolder)
        return;
    const MMacro* found = macro();
    QVAssertText(found, "m");
    if (found)
        setMacro(found);
}

void MacroViewListItemController::setFilteredMacroHolderFilteredMacroCount(int64_t count)
{
    if (!i_macroViewListItem)
        return;
    const QString title = qvr::stringWithNumber(int32_t(std::clamp<int64_t>(count, 0, INT32_MAX)),
                                                QStringLiteral("qvFilteredMacroHolder1"),
                                                QStringLiteral("qvFilteredMacroHolderN"));
    i_macroViewListItem->setTitle(title);
    i_accessibility = title;
    i_macroViewListItem->setTrigger(QString());
    i_macroViewListItem->setImage(HolderImage());
    mImageKey = QVariant();
    i_macroViewListItem->setItemEnabled(false);
}

void MacroViewListItemController::setDestinationIncludeStateBasedOnSearch(StringSearcher& searcher)
{
    setDestinationIncludeStateBasedOnSearch(searcher, macro());
}

void MacroViewListItemController::setDestinationIncludeStateBasedOnSearch(StringSearcher& searcher, const MMacro* found)
{
    if (!i_macroViewListItem)
        return;
    bool shown = searcher.Useless();
    if (!shown && found)
        shown = found->MatchesTextSearch(searcher);
    i_macroViewListItem->setDestinationIncludeState(shown ? 0 : 1);
}

MMacro* MacroViewListItemController::macro() const
{
    return MMacroSerializedObject::FindMacroByUID(i_macro.GetUID());
}

std::optional<QString> MacroViewListItemController::uid() const
{
    if (i_filteredMacroHolder)
        return kFilteredMacroHolderUID();
    const MMacro* found = macro();
    return found ? std::optional<QString>(found->GetUID()) : std::nullopt;
}

std::optional<QString> MacroViewListItemController::viewListItemAccessibilityRoleDescription()
{
    return i_macroViewListItem && i_macroViewListItem->itemEnabled() ? QStringLiteral("Macro")
                                                                     : QStringLiteral("Disabled Macro");
}

void MacroViewListItemController::viewListItemWillBeRemovedFromViewList()
{
    SpareMacroRows().push_back(shared_from_this());
}

void MacroViewListItemController::viewListItemDidDoubleClick()
{
    MacrosWindowController* window = i_viewListController;
    if (window && !i_filteredMacroHolder && macro())
        window->doubleClickMacro(this);
}

void MacroViewListItemController::updateContextualMenu(QVMenu* menu, const ViewListControllers& controllers)
{
    MacroMenuController::sharedMacroMenuController().menuNeedsUpdateForControllers(menu, controllers);
}

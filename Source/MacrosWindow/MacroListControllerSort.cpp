// The Macros window's sort kinds, the re-sort of the rows in place, the two header buttons, the
// search text and the find commands.
#include "MacrosWindow/MacroListController.h"

#include <algorithm>

#include <QAbstractButton>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupListController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVTitleMatching.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A longer search text is cut before it is parsed: nobody types it, and parsing it would stall
// every rebuild.
constexpr qsizetype kMaxSearchTextLength = 10000;

// The header buttons' images: a filled triangle for the current kind, a hollow one otherwise.
// Both look the same enabled and disabled, since the current kind's button is disabled.
QIcon SortHeaderIcon(bool filled)
{
    constexpr int kSide = 16;
    QIcon icon;
    for (const double scale : {1.0, 2.0})
    {
        QPixmap pixmap(int(kSide * scale), int(kSide * scale));
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath triangle;
        triangle.moveTo(3.5, 5.5);
        triangle.lineTo(12.5, 5.5);
        triangle.lineTo(8, 11.5);
        triangle.closeSubpath();
        painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        painter.drawPath(triangle);
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

void SetSortHeaderButton(QVButton* button, bool current)
{
    if (!button)
        return;
    static const QIcon filled = SortHeaderIcon(true);
    static const QIcon hollow = SortHeaderIcon(false);
    button->setProperty("imageName", current ? QStringLiteral("TriangleDownTemplate")
                                             : QStringLiteral("TriangleDownHollowTemplate"));
    if (QAbstractButton* inner = button->button())
        inner->setIcon(current ? filled : hollow);
    button->setEnabled(!current);
    button->setState(0);
}
} // namespace

const QStringList& MacroListController::kMacroSortArrayNames()
{
    static const QStringList names{QStringLiteral("Name"),         QStringLiteral("Trigger"),
                                   QStringLiteral("Creation"),     QStringLiteral("Modification"),
                                   QStringLiteral("Execution"),    QStringLiteral("Enabled"),
                                   QStringLiteral("Size"),         QStringLiteral("UseCount"),
                                   QStringLiteral("TimeSaved")};
    return names;
}

const MacroListController::MacroStrictCompare MacroListController::kMacroStrictCompares[8] = {
    MMacro::StrictWeakCompareByTrigger,      MMacro::StrictWeakCompareByCreation,
    MMacro::StrictWeakCompareByModification, MMacro::StrictWeakCompareByExecution,
    MMacro::StrictWeakCompareByEnabled,      MMacro::StrictWeakCompareBySize,
    MMacro::StrictWeakCompareByUseCount,     MMacro::StrictWeakCompareByTimeSaved,
};

MacroListController::MacroStrictCompare MacroListController::StrictCompareForSortKind(int64_t kind)
{
    if (kind >= kSortByTrigger && kind <= kSortByTimeSaved)
        return kMacroStrictCompares[kind - 1];
    return MMacro::StrictWeakCompareAlphabetically;
}

void MacroListController::sortMacros(std::vector<MMacro*>& macros) const
{
    const MacroStrictCompare compare = StrictCompareForSortKind(i_sortMacros);
    if (compare == MMacro::StrictWeakCompareAlphabetically)
    {
        // The same order, each name collated once: the names' keys first, the whole comparison
        // only between equal names.
        struct Keyed
        {
            QByteArray key;
            MMacro* macro;
            bool active;
        };
        // Every window sorts the same names again (each rebuild, each new window): a name's key is
        // made once for the process (the collator does not change while it runs).
        static QHash<QString, QByteArray> keys;
        constexpr qsizetype kMostKeysKept = 1 << 17;
        if (keys.size() > kMostKeysKept)
            keys.clear();
        std::vector<Keyed> keyed;
        keyed.reserve(macros.size());
        for (MMacro* macro : macros)
        {
            const QString name = macro->GetName();
            auto found = keys.constFind(name);
            if (found == keys.constEnd())
                found = keys.insert(name, QVLocalizedStandardSortKey(name));
            keyed.push_back({*found, macro, macro->IsActive()});
        }
        const bool bottom = i_sortDisabledMacrosToBottom;
        std::sort(keyed.begin(), keyed.end(),
                  [bottom](const Keyed& lhs, const Keyed& rhs)
                  {
                      if (bottom && lhs.active != rhs.active)
                          return lhs.active;
                      if (const int c = lhs.key.compare(rhs.key))
                          return c < 0;
                      return MMacro::CompareAlphabetically(lhs.macro, rhs.macro) < 0;
                  });
        for (size_t index = 0; index < keyed.size(); ++index)
            macros[index] = keyed[index].macro;
        return;
    }
    if (!i_sortDisabledMacrosToBottom)
    {
        std::sort(macros.begin(), macros.end(), compare);
        return;
    }
    // Only the macro's own flag counts, not its group's.
    std::sort(macros.begin(), macros.end(),
              [compare](const MMacro* lhs, const MMacro* rhs)
              {
                  const bool left = lhs->IsActive();
                  const bool right = rhs->IsActive();
                  if (left != right)
                      return left;
                  return compare(lhs, rhs);
              });
}

bool MacroListController::resortMacros()
{
    if (!i_macrosViewList)
        return false;
    // 1.
    std::vector<MMacro*> macros;
    for (ViewListItem* row : i_macrosViewList->allSubviews())
    {
        const auto controller = std::dynamic_pointer_cast<MacroViewListItemController>(row->controller());
        if (!controller || controller->isFilteredMacroHolder() || row->isRowHidden())
            continue;
        if (MMacro* macro = controller->macro())
            macros.push_back(macro);
    }
    // 2, 3.
    sortMacros(macros);
    std::unordered_map<const MMacro*, int64_t> numbers;
    numbers.reserve(macros.size());
    for (size_t index = 0; index < macros.size(); ++index)
        numbers.emplace(macros[index], int64_t(index) + 1);
    // 4, 5.
    bool moved = false;
    int64_t position = 0;
    for (ViewListItem* row : i_macrosViewList->allSubviews())
    {
        const auto controller = std::dynamic_pointer_cast<MacroViewListItemController>(row->controller());
        if (!controller || controller->isFilteredMacroHolder())
            continue;
        const MMacro* macro = controller->macro();
        if (row->isRowHidden() || !macro)
        {
            row->setDestinationIncludeState(1);
            continue;
        }
        const auto found = numbers.find(macro);
        if (found == numbers.end())
        {
            QVAssertFailed("false");
            row->setDestinationIncludeState(1);
            continue;
        }
        row->setDestinationIncludeState(0);
        row->setDestinationIndex(found->second);
        if (found->second != ++position)
            moved = true;
    }
    if (!moved)
        return false;
    // 6.
    i_macrosViewList->swish(!mOwner.macroListActionsListVisible());
    return true;
}

void MacroListController::setSortMacros(int64_t sort)
{
    i_sortMacros = sort >= 0 && sort < kMacroSortArrayNames().size() ? sort : 0;
    SetSortHeaderButton(i_sortMacrosByNameButton, i_sortMacros == kSortByName);
    SetSortHeaderButton(i_sortMacrosByTriggerButton, i_sortMacros == kSortByTrigger);
}

void MacroListController::doSortMacrosBy(int64_t kind)
{
    if (kind == i_sortMacros)
        return;
    setSortMacros(kind);
    reloadMacros(true);
}

void MacroListController::doSortMacrosByEnabled()
{
    // No menu item offers this kind any more.
    QVAssertFailed("false");
    doSortMacrosBy(kSortByEnabled);
}

void MacroListController::doSortDisabledMacrosToBottom()
{
    i_sortDisabledMacrosToBottom = !i_sortDisabledMacrosToBottom;
    reloadMacros(true);
}

void MacroListController::doResortForMacroStatsChanged()
{
    if (!mOwner.macroRowsWindow()->fullyCreated())
        return;
    if (i_sortMacros == kSortByExecution || i_sortMacros == kSortByUseCount ||
        i_sortMacros == kSortByTimeSaved)
        resortMacros();
    // The macro inspector follows the statistics once it exists.
}

QString MacroListController::searchText() const
{
    return i_searchField ? i_searchField->stringValue() : QString();
}

QString MacroListController::canonicalSearchString() const
{
    return qvr::canonicalOrderMenuGlyphs(searchText().left(kMaxSearchTextLength));
}

StringSearcher MacroListController::copyOfStringSearcher() const
{
    return StringSearcher(canonicalSearchString());
}

void MacroListController::checkIfSearchNeedsClearing()
{
    if (i_selectMacros.isEmpty())
        return;
    StringSearcher searcher(canonicalSearchString());
    if (searcher.Useless())
        return;
    for (const QString& uid : i_selectMacros)
    {
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
        if (macro && !macro->MatchesTextSearch(searcher))
        {
            if (i_searchField)
                i_searchField->setStringValue(QString());
            reloadMacros(true);
            return;
        }
    }
}

void MacroListController::displayAllMacros(bool reload)
{
    // 1. A macro list whose every row is selected already shows all it can: the group selection
    // stays (an empty list passes too, so that the first Find on it does not change groups).
    if (i_macrosViewList &&
        i_macrosViewList->countOfSelectedViews() >= i_macrosViewList->allSubviews().size())
    {
        if (reload)
            reloadMacros(true);
        return;
    }
    // 2.
    std::shared_ptr<MacroGroupViewListItemController> allMacros;
    MacroGroupListController::GroupControllers groups;
    for (auto& controller : mGroups.groupControllers())
    {
        if (const MMacroSmartGroup* smartGroup = controller->macroSmartGroup())
        {
            if (!allMacros && smartGroup->IsAllMacros())
                allMacros = controller;
        }
        else if (controller->macroGroup())
        {
            groups.push_back(controller);
        }
    }
    // 3.
    mOwner.macroListHideActionsList();
    // 4.
    if (allMacros)
        mGroups.setSingleSelectedGroupController(allMacros);
    else
        mGroups.setSelectedGroupControllers(groups);
    // 5. Asking for a group to select after the reload comes with the selection state.
    reloadMacros(true);
}

void MacroListController::doFind()
{
    QVWindow* shown = mOwner.macroRowsWindow()->window();
    if (!shown || !i_searchField)
        return;
    // A second Find widens the search to all macros.
    if (qvr::realFirstResponder(shown) == i_searchField.data())
        displayAllMacros(false);
    shown->makeFirstResponder(i_searchField);
}

void MacroListController::doFindInAllMacros()
{
    displayAllMacros(false);
    if (QVWindow* shown = mOwner.macroRowsWindow()->window(); shown && i_searchField)
        shown->makeFirstResponder(i_searchField);
}

std::optional<QString> MacroListController::getSelectionForFind() const
{
    const QVWindow* shown = mOwner.macroRowsWindow()->window();
    QObject* responder = shown ? qvr::realFirstResponder(shown) : nullptr;
    if (!responder || responder == i_searchField.data())
        return std::nullopt;
    // Only the editor's change-reporting fields offer their selection.
    if (responder->inherits("ActionOnChangeTextField"))
    {
        const auto* field = static_cast<const QVTextField*>(responder);
        const QVRange range = field->selectedRange();
        if (!range.found())
            return std::nullopt;
        return field->stringValue().mid(range.location, range.length);
    }
    if (responder->inherits("ActionOnChangeTextView"))
    {
        const auto* view = static_cast<const QVTextView*>(responder);
        return view->textEdit() ? std::optional<QString>(view->textEdit()->textCursor().selectedText())
                                : std::nullopt;
    }
    return std::nullopt;
}

bool MacroListController::canDoUseSelectionForFind() const
{
    const std::optional<QString> selection = getSelectionForFind();
    return selection && !selection->isEmpty();
}

void MacroListController::doUseSelectionForFind()
{
    const std::optional<QString> selection = getSelectionForFind();
    if (!selection)
        return;
    if (i_searchField)
        i_searchField->setStringValue(*selection);
    reloadMacros(true);
}

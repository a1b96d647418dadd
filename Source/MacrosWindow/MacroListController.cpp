// The Macros window's macro list: rebuilt as a whole from the selected groups, sorted and
// filtered by the search. Macros the search hides keep their rows (hidden), and one holder row at
// the end stands for them; commands on the selected macros see through the holder.
#include "MacrosWindow/MacroListController.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <QVariantList>

#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacro.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupListController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowRows.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr int32_t kMacroRowShown = 0;
constexpr int32_t kMacroRowFiltered = 1;
constexpr int32_t kMacroRowLeaving = 2;
// Beyond it the next rebuild never comes by itself.
constexpr double kMacroListScheduleSlack = 0.2;

QString& LastSearchOfAnyWindow()
{
    static QString last;
    return last;
}

const char* const kFilteredMacroHolderTemplate =
    "\n<div class=\"MacroEntry Macro\">\n<h1><img src={{ icon | inlineimage: 32 }}  width=\"32\" "
    "height=\"32\" />"
    "{{ name | htmlencode }}</h1>\n<div class=\"FilteredMacroHolder\">\n\t{% if macros.@count > 0 "
    "%}\n\t\t<ul "
    "class=\"IconList\">\n\t\t\t{% for macro in macros %}\n\t\t\t\t<li><img src={{ macro.icon | inlineimage: "
    "32 }} "
    "width=\"32\" height=\"32\" /><span class=\"IconTitle\">{{ macro.name | htmlencode "
    "}}</span></li>\n\t\t\t{% "
    "/for %}\n\t\t</ul>\n\t{% /if %}\n</div>\n";
} // namespace

MacroListController::MacroListController(MacroListOwner& owner, MacroGroupListController& groups)
    : mOwner(owner), mGroups(groups)
{
}

MacroListController::~MacroListController() = default;

const QString& MacroListController::lastSearch()
{
    return LastSearchOfAnyWindow();
}

void MacroListController::setLastSearchForTesting(const QString& text)
{
    LastSearchOfAnyWindow() = text;
}

MacroListController::MacroControllers MacroListController::macroControllers() const
{
    MacroControllers controllers;
    if (!i_macrosViewList)
        return controllers;
    for (ViewListItem* row : i_macrosViewList->allSubviews())
        if (auto controller = MacrosWindowMacroRow(row))
            controllers.push_back(std::move(controller));
    return controllers;
}

void MacroListController::reloadMacros(bool)
{
    // 1.
    if (i_deferReloadMacros || !i_macrosViewList)
        return;
    // 2.
    MacrosWindowController* window = mOwner.macroRowsWindow();
    window->cancelCoalesced(QStringLiteral("needReload"));
    // 3.
    checkIfSearchNeedsClearing();
    // 4.
    const QString search = canonicalSearchString();
    const bool searchChanged = search != LastSearchOfAnyWindow();
    StringSearcher searcher(search);
    LastSearchOfAnyWindow() = search;
    // 5.
    MacroGroupListController::MacroSet visible;
    double needReload = StringSearcher::kNextChangeNever;
    bool timeSensitive = false;
    mGroups.getPotentiallyVisibleMacroSet(visible, needReload, timeSensitive);
    i_filterReloadTimeSensitive = timeSensitive || searcher.IsTimeSensitive();
    // 6.
    std::vector<MMacro*> sorted(visible.begin(), visible.end());
    sortMacros(sorted);
    std::unordered_map<const MMacro*, int64_t> positions;
    positions.reserve(sorted.size());
    for (size_t index = 0; index < sorted.size(); ++index)
        positions.emplace(sorted[index], int64_t(index) + 1);

    // 7.
    int64_t hidden = 0;
    bool editedMacroShown = false;
    MacroEditDetailController* editor = mOwner.macroListShownEditor();
    const MMacro* edited = editor ? editor->macro() : nullptr;
    const auto place = [&](MacroViewListItemController& controller, ViewListItem& row, const MMacro* macro)
    {
        row.setDestinationIndex(positions[macro]);
        controller.setDestinationIncludeStateBasedOnSearch(searcher, macro);
        if (row.destinationIncludeState() == kMacroRowFiltered)
            ++hidden;
        else if (macro == edited)
            editedMacroShown = true;
    };

    // 8. Rows bind again by UID; rows whose macro is gone or no longer listed leave.
    std::unordered_set<const MMacro*> present;
    present.reserve(sorted.size());
    for (ViewListItem* row : i_macrosViewList->allSubviews())
    {
        const auto controller = MacrosWindowMacroRow(row);
        if (!controller)
            continue;
        if (controller->isFilteredMacroHolder())
        {
            QVAssertText(i_filteredMacroHolder == controller, "i_filteredMacroHolder == itemController");
            continue;
        }
        MMacro* macro = controller->macro();
        if (macro && positions.contains(macro) && !present.contains(macro))
        {
            controller->setMacro(macro);
            place(*controller, *row, macro);
            present.insert(macro);
        }
        else
        {
            row->setDestinationIncludeState(kMacroRowLeaving);
            controller->clearMacro();
        }
    }
    // 9. New macros get rows, in sorted order.
    i_macrosViewList->reserveRows(sorted.size() - present.size());
    for (MMacro* macro : sorted)
    {
        if (present.contains(macro))
            continue;
        auto controller =
            MacroViewListItemController::macroViewListItemControllerWithViewListController(window, macro);
        if (ViewListItem* row = controller->view())
            place(*controller, *row, macro);
    }

    // 10.
    if (hidden > 0)
    {
        if (!i_filteredMacroHolder)
        {
            i_filteredMacroHolder = MacroViewListItemController::
                macroViewListFilteredMacroHolderItemControllerWithViewListController(window);
            if (ViewListItem* row = i_filteredMacroHolder->view())
                row->setDestinationIndex(kFilteredMacroHolderIndex);
        }
        if (ViewListItem* row = i_filteredMacroHolder->view())
            row->setDestinationIncludeState(kMacroRowShown);
        i_filteredMacroHolder->setFilteredMacroHolderFilteredMacroCount(hidden);
    }
    else if (i_filteredMacroHolder && i_filteredMacroHolder->view())
    {
        i_filteredMacroHolder->view()->setDestinationIncludeState(kMacroRowFiltered);
    }

    // 11. The set stays until the selection change consumes it.
    std::optional<QList<ViewListItem*>> selectViews;
    if (!i_selectMacros.isEmpty())
    {
        selectViews.emplace();
        for (ViewListItem* row : i_macrosViewList->allSubviews())
        {
            const auto controller = MacrosWindowMacroRow(row);
            if (!controller || controller->isFilteredMacroHolder() ||
                !i_selectMacros.contains(controller->storedUID()))
                continue;
            QVAssertText(row->destinationIncludeState() != kMacroRowLeaving,
                         "v.destinationIncludeState != kVLIExcludedAndDelete");
            selectViews->append(row);
        }
        if (selectViews->isEmpty())
            selectViews.reset();
    }

    // 12. An editor keeps a macro the search hides; only a macro that is gone takes it away.
    if (editor && editor->hasMacro() && !editor->macro())
    {
        mOwner.macroListEditedMacroGone();
    }
    else if (searchChanged && editedMacroShown && editor)
    {
        ++mSearchChangedUpdates;
        editor->updateForSearchChanged(searcher);
    }

    // 13. Never animated: a rebuild may move every row.
    i_macrosViewList->swish(false, selectViews);
    // 14.
    mOwner.macroListDidReload();

    // 15. Matching may have lowered the searcher's interval.
    const double interval = std::min(searcher.NextChange(), needReload);
    if (interval < StringSearcher::kNextChangeNever)
    {
        QVAssertText(interval > 0, "needReload > 0");
        QVLog("FilterNeedReload",
              "Macros Window will reload after %f seconds to allow for StringSearher change", interval);
        QPointer<MacrosWindowController> self(window);
        window->performCoalesced(QStringLiteral("needReload"), std::max(interval, 0.0) + kMacroListScheduleSlack,
                                 [self]
                                 {
                                     if (self)
                                         self->macroList().reloadMacros(false);
                                 });
    }
}

MacroListController::MacroControllers
MacroListController::expandControllersArrayIncludingFiltered(const MacroControllers& controllers) const
{
    if (!i_filteredMacroHolder ||
        std::find(controllers.begin(), controllers.end(), i_filteredMacroHolder) == controllers.end())
        return controllers;
    MacroControllers expanded;
    expanded.reserve(controllers.size());
    std::unordered_set<const MacroViewListItemController*> taken;
    for (const auto& controller : controllers)
        if (controller != i_filteredMacroHolder)
        {
            expanded.push_back(controller);
            taken.insert(controller.get());
        }
    // A hidden row already among them (all the rows, say) comes once.
    if (i_macrosViewList)
        for (ViewListItem* row : i_macrosViewList->allSubviews())
        {
            auto controller = MacrosWindowMacroRow(row);
            if (controller && !controller->isFilteredMacroHolder() &&
                row->destinationIncludeState() == kMacroRowFiltered && !taken.contains(controller.get()))
                expanded.push_back(std::move(controller));
        }
    return expanded;
}

MacroListController::MacroControllers
MacroListController::selectedMacroViewControllersIncludingFiltered() const
{
    return expandControllersArrayIncludingFiltered(selectedMacroViewControllers());
}

MacroListController::MacroControllers MacroListController::selectedMacroViewControllers() const
{
    return MacrosWindowSelectedRows<MacroViewListItemController>(i_macrosViewList);
}

MacroListController::MacroControllers
MacroListController::allMacroViewControllersIncludingFiltered() const
{
    return expandControllersArrayIncludingFiltered(macroControllers());
}

QStringList MacroListController::selectedMacroUIDs() const
{
    QStringList uids;
    for (const auto& controller : selectedMacroViewControllersIncludingFiltered())
        if (!controller->isFilteredMacroHolder())
            if (const MMacro* macro = controller->macro())
                uids.append(macro->GetUID());
    return uids;
}

QString MacroListController::displayContentForFilteredMacroHolder() const
{
    // 1.
    QList<std::pair<QString, QVariant>> records;
    if (i_macrosViewList)
        for (ViewListItem* row : i_macrosViewList->allSubviews())
        {
            const auto controller = MacrosWindowMacroRow(row);
            if (!controller || controller->isFilteredMacroHolder() ||
                row->destinationIncludeState() != kMacroRowFiltered)
                continue;
            const MMacro* macro = controller->macro();
            if (!macro)
                continue;
            const std::optional<QVImage> icon = macro->GetXIconSeenMacros(nullptr).GetImageForDisplay();
            records.append({macro->GetName(), icon ? MyTemplateFilters::ImageValue(*icon) : QVariant()});
        }
    // 2.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return QVLocalizedStandardCompare(a.first, b.first) < 0; });
    QVariantList macros;
    macros.reserve(records.size());
    for (const auto& [name, icon] : records)
        macros.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}});
    // 3. The folder image is made once for the process.
    static const QVariant folder = []
    {
        const std::optional<QVImage> image = XIcon(QVIconRegistry::kGenericFolder).GetImageForDisplay();
        return image ? MyTemplateFilters::ImageValue(*image) : QVariant();
    }();
    const QString title = i_filteredMacroHolder && i_filteredMacroHolder->macroViewListItem()
                              ? i_filteredMacroHolder->macroViewListItem()->title()
                              : QString();
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
        QString::fromUtf8(kFilteredMacroHolderTemplate), QVariantMap{{QStringLiteral("name"), title},
                                                                     {QStringLiteral("icon"), folder},
                                                                     {QStringLiteral("macros"), macros}});
}

void MacroListController::setSelectMacros(const std::vector<const MMacro*>& macros)
{
    i_selectMacros.clear();
    for (const MMacro* macro : macros)
        if (macro)
            i_selectMacros.insert(macro->GetUID());
}

void MacroListController::setMacrosFilter(const QString& text)
{
    SearchFieldForFilter(text);
    reloadMacros(true);
}

void MacroListController::setAllMacrosFilter(const QString& text)
{
    SearchFieldForFilter(text);
    displayAllMacros(true);
}

void MacroListController::SearchFieldForFilter(const QString& text)
{
    QVWindow* shown = mOwner.macroRowsWindow()->window();
    if (shown)
        shown->makeKeyAndOrderFront(nullptr);
    if (!i_searchField)
        return;
    i_searchField->setStringValue(text);
    if (shown)
        shown->makeFirstResponder(i_searchField);
}

// ---- Predicates about the selected rows ----

bool MacroListController::hasMacroSelection() const
{
    return i_macrosViewList && i_macrosViewList->countOfSelectedViews() > 0;
}

bool MacroListController::filteredMacroHolderIsSelected() const
{
    if (!i_macrosViewList)
        return false;
    for (ViewListItem* row : i_macrosViewList->selectedViews())
        if (const auto controller = MacrosWindowMacroRow(row); controller && controller->isFilteredMacroHolder())
            return true;
    return false;
}

MMacro* MacroListController::singleSelectedMacro() const
{
    if (!i_macrosViewList || i_macrosViewList->countOfSelectedViews() != 1)
        return nullptr;
    const auto controller = MacrosWindowMacroRow(i_macrosViewList->selectedViews().front());
    return controller ? controller->macro() : nullptr;
}

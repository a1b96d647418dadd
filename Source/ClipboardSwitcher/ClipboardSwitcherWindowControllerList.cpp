// How the switcher fills its list: rows keep their identity across reloads while their
// clipboard stays in the source, are ordered by history index or name, and are hidden by the
// search and the filters.
#include <algorithm>
#include <map>
#include <set>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::shared_ptr<ClipboardSwitcherViewListItemController> RowOf(ViewListItem* view)
{
    return view ? std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller()) : nullptr;
}
} // namespace

void ClipboardSwitcherWindowController::reloadData(bool animate)
{
    const bool moving = animate && !HExecuteActionListManager::IsExecuting();
    if (i_displayingHistory)
        historyReloadData(moving);
    else
        namedReloadData(moving);
}

QString ClipboardSwitcherWindowController::searchText() const
{
    return i_searchField ? i_searchField->stringValue() : QString();
}

void ClipboardSwitcherWindowController::historyReloadData(bool animate)
{
    ViewList* list = i_clipboardViewList;
    if (!list)
        return;
    animate = animate && !HExecuteActionListManager::IsExecuting();
    if (!searchText().isEmpty())
        i_onlyImages = false;
    const StringSearcher searcher(searchText());

    const int count = XClipboardHistory::Count();
    std::map<const XClipboardDataSet*, int> indexOf;
    std::map<XClipboardDataSet::Digest, std::shared_ptr<XClipboardDataSet>> byDigest;
    for (int j = 0; j < count; ++j)
        if (const std::shared_ptr<XClipboardDataSet> set = XClipboardHistory::Get(j))
        {
            indexOf[set.get()] = j;
            byDigest[set->MD5Digest()] = set;
        }

    std::set<const XClipboardDataSet*> shown;
    ViewListItem* select = nullptr;
    for (ViewListItem* view : list->allSubviews())
    {
        const auto row = RowOf(view);
        if (!row || !row->xclipboardDataSet())
        {
            view->setDestinationIncludeState(2);
            continue;
        }
        auto found = indexOf.find(row->xclipboardDataSet().get());
        if (found == indexOf.end())
            if (const auto same = byDigest.find(row->clipboardDataSetMD5()); same != byDigest.end())
            {
                // The history holds a new object for the same clipboard: the row takes it over.
                row->setXclipboardDataSet(same->second);
                found = indexOf.find(same->second.get());
            }
        if (found == indexOf.end())
        {
            view->setDestinationIncludeState(2);
            row->clearClipboardDataSet();
            continue;
        }
        const int index = found->second;
        view->setDestinationIndex(index);
        if (index == i_selectClipboardIndex)
            select = view;
        shown.insert(found->first);
        if (i_onlyFavorites && !row->favorite())
            view->setDestinationIncludeState(1);
        else if (i_onlyImages && !row->displayingImage())
            view->setDestinationIncludeState(1);
        else
        {
            row->setDisplayStateFromHistoryIndex(index);
            row->setDestinationIncludeStateBasedOnSearch(searcher, false);
        }
    }
    for (int j = 0; j < count; ++j)
    {
        const std::shared_ptr<XClipboardDataSet> set = XClipboardHistory::Get(j);
        if (!set)
        {
            QVAssertText(false, "pClipData");
            continue;
        }
        if (shown.count(set.get()))
            continue;
        // New rows answer to the search alone: the filters hide only rows already shown.
        if (const auto row = ClipboardSwitcherViewListItemController::initWithViewListController(rowOwner(), set, j))
        {
            row->view()->setDestinationIndex(j);
            row->setDestinationIncludeStateBasedOnSearch(searcher, false);
        }
    }
    list->swish(animate, select ? std::optional<QList<ViewListItem*>>(QList<ViewListItem*>{select})
                                : std::optional<QList<ViewListItem*>>());
    i_selectClipboardIndex = -1;
}

void ClipboardSwitcherWindowController::namedReloadData(bool animate)
{
    ViewList* list = i_clipboardViewList;
    if (!list)
        return;
    QVAssertText(!i_displayingHistory, "!self.displayingHistory");
    const StringSearcher searcher(searchText());

    std::map<QString, std::shared_ptr<ClipboardSwitcherViewListItemController>> byUID;
    std::map<const CSClipboardDataSet*, std::shared_ptr<ClipboardSwitcherViewListItemController>> stale;
    for (ViewListItem* view : list->allSubviews())
    {
        const auto row = RowOf(view);
        view->setDestinationIncludeState(2);
        if (!row || !row->clipboardDataSetUID() || row->clipboardDataSetUID()->isEmpty())
            continue;
        byUID[*row->clipboardDataSetUID()] = row;
        if (row->csclipboardDataSet())
            stale[row->csclipboardDataSet().get()] = row;
    }

    std::vector<std::shared_ptr<ClipboardSwitcherViewListItemController>> rows;
    ViewListItem* select = nullptr;
    const long count = CSClipboardDomain::ClipListSize();
    for (long i = 0; i < count; ++i)
    {
        const std::shared_ptr<CSClipboardDataSet> set = CSClipboardDomain::GetClipDataSet(i);
        if (!set)
            continue;
        std::shared_ptr<ClipboardSwitcherViewListItemController> row;
        if (const auto existing = byUID.find(set->GetUID()); existing != byUID.end())
        {
            row = existing->second;
            if (row->csclipboardDataSet())
                stale.erase(row->csclipboardDataSet().get());
            row->view()->setDestinationIncludeState(0);
            row->setCsclipboardDataSet(set);
            stale.erase(set.get());
        }
        else
        {
            row = ClipboardSwitcherViewListItemController::initWithViewListController(rowOwner(), set);
            if (!row)
                continue;
            row->view()->setDestinationIncludeState(0);
            byUID[set->GetUID()] = row;
            if (i == count - 1 && i_reloadSelectLast)
                select = row->view();
        }
        rows.push_back(row);
    }
    for (const auto& [set, row] : stale)
        if (row)
            row->clearClipboardDataSet();

    const auto key = [](const std::shared_ptr<ClipboardSwitcherViewListItemController>& row) {
        return std::make_pair(row->clipboardDataSetName().value_or(QString()),
                              row->clipboardDataSetUID().value_or(QString()));
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const auto [nameA, uidA] = key(a);
        const auto [nameB, uidB] = key(b);
        if (const int names = nameA.compare(nameB, Qt::CaseInsensitive); names != 0)
            return names < 0;
        return uidA.compare(uidB, Qt::CaseInsensitive) < 0;
    });
    for (size_t p = 0; p < rows.size(); ++p)
    {
        if (rows[p]->view()->destinationIncludeState() == 0)
            rows[p]->setDestinationIncludeStateBasedOnSearch(searcher, false);
        rows[p]->view()->setDestinationIndex(int64_t(p) + 1);
    }
    i_reloadSelectLast = false;
    list->swish(animate, select ? std::optional<QList<ViewListItem*>>(QList<ViewListItem*>{select})
                                : std::optional<QList<ViewListItem*>>());
}

void ClipboardSwitcherWindowController::clearAllClipboardDataSets()
{
    if (!i_clipboardViewList)
        return;
    for (ViewListItem* view : i_clipboardViewList->allSubviews())
        if (const auto row = RowOf(view))
            row->clearClipboardDataSet();
}

void ClipboardSwitcherWindowController::doFavoritesOnly(QObject*)
{
    i_onlyFavorites = !i_onlyFavorites;
    reloadData(true);
}

void ClipboardSwitcherWindowController::doImagesOnly(QObject*)
{
    i_onlyImages = !i_onlyImages;
    // Images-only and a search exclude each other.
    if (i_onlyImages && i_searchField)
        i_searchField->setStringValue(QString());
    reloadData(true);
}

void ClipboardSwitcherWindowController::notificationsClipboardHistoryChanged()
{
    if (i_displayingHistory)
        historyReloadData(true);
}

void ClipboardSwitcherWindowController::notificationsNamedClipboardsChanged()
{
    if (!i_displayingHistory)
        namedReloadData(true);
}

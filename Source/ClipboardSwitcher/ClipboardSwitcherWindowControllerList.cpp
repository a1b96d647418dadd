// How the switcher fills its list: rows keep their identity across reloads while their
// clipboard stays in the source, are ordered by history index or name, and are hidden by the
// search and the filters, and are dragged out or, on the whole history, to another place in it.
#include <algorithm>
#include <map>
#include <set>

#include <QMimeData>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"

#include "Defines/QVPreferences.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Pasteboard.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/QVDragSession.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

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
    // Every row reads the same few settings: the files are looked at once per reload, also when
    // a change of the history (a copy, a search key) reloads the list by itself.
    const QVPreferences::ReadBatch settings;
    animate = animate && !HExecuteActionListManager::IsExecuting();
    CloseSendClipboardController();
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
    const QVPreferences::ReadBatch settings;
    QVAssertText(!i_displayingHistory, "!self.displayingHistory");
    CloseSendClipboardController();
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

QString ClipboardSwitcherWindowController::HistoryArrayDragType()
{
    return QStringLiteral("com.tollmere.quavrel.clipboardhistoryarray");
}

std::optional<Platform::PasteboardContents>
ClipboardSwitcherWindowController::controllersAsPasteboardItem(ViewList* list, const ViewListControllers& controllers)
{
    QVAssertText(list == i_clipboardViewList, "inViewList == i_clipboardViewList");
    if (controllers.empty())
        return std::nullopt;
    QString text;
    QVStyledText styled;
    std::optional<QVImage> image;
    int images = 0;
    bool anyClipboard = false;
    for (const auto& controller : controllers)
    {
        const auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(controller);
        const std::shared_ptr<XClipboardDataSet> set = row ? row->xclipboardDataSet() : nullptr;
        if (!set)
            continue;
        anyClipboard = true;
        if (const std::optional<QString> plain = set->PlainText())
            text += *plain;
        if (const std::optional<QVStyledText> attributed = set->AttributedString(false))
            styled.Append(*attributed);
        if (std::optional<QVImage> picture = set->Image())
        {
            ++images;
            image = std::move(picture);
        }
    }
    Platform::PasteboardContents contents;
    if (!text.isEmpty())
        contents.push_back({QStringLiteral("text/plain"), text.toUtf8()});
    if (!styled.IsEmpty())
        contents.push_back({Platform::MimeTypeForFlavour(ClipboardType::kFlatRTFD), styled.qvr_RTFDData()});
    // Two pictures have no one meaning as one image: none then.
    if (images == 1 && image)
        contents.push_back({Platform::MimeTypeForFlavour(ClipboardType::kTIFF), qvr::qvr_compressedTIFFRepresentation(*image)});
    if (anyClipboard && canDragReorder())
        if (const QVResult<QByteArray> yes = PlistToData(QVariant(true)))
            contents.push_back({HistoryArrayDragType(), *yes});
    if (contents.empty())
        return std::nullopt;
    return contents;
}

bool ClipboardSwitcherWindowController::canDragReorder() const
{
    if (!i_displayingHistory || !i_clipboardViewList)
        return false;
    const qsizetype rows = i_clipboardViewList->allSubviews().size();
    return rows >= 1 && rows == i_clipboardViewList->visibleSubviews().size();
}

uint64_t ClipboardSwitcherWindowController::clipboardDraggingOperation(const QVDraggingInfo& info) const
{
    // Only rows of this panel's own list are moved: the private type alone could come from anyone.
    const bool ours = info.data && info.data->hasFormat(HistoryArrayDragType()) && info.source &&
                      info.source == i_clipboardViewList.data();
    if (ours && (info.sourceOperationMask & (kQVDragOperationGeneric | kQVDragOperationMove)))
        return kQVDragOperationMove;
    return kQVDragOperationNone;
}

bool ClipboardSwitcherWindowController::performDragOperation(ViewList*, const QVDraggingInfo& info, int64_t index)
{
    if (clipboardDraggingOperation(info) != kQVDragOperationMove)
        return false;
    auto* source = qobject_cast<ViewList*>(info.source);
    if (!source)
        return false;
    return dragMove(source->draggedControllers(), index);
}

void ClipboardSwitcherWindowController::draggingSessionEnded(ViewList* list, uint64_t operation)
{
    if (operation != kQVDragOperationDelete || !list)
        return;
    handleDeleteClipboardForViews(qvr::qvr_arrayByMapingControllersToViews(list->draggedControllers()));
}

bool ClipboardSwitcherWindowController::dragMove(const ViewListControllers& controllers, int64_t to)
{
    QVAssertText(i_displayingHistory, "self.displayingHistory");
    if (!i_displayingHistory)
        return false;
    bool moved = false;
    // One reload follows the whole move.
    XClipboardHistory::CoalesceNotifications();
    for (const auto& controller : controllers)
    {
        const auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(controller);
        const std::shared_ptr<XClipboardDataSet> set = row ? row->xclipboardDataSet() : nullptr;
        if (!set)
            continue;
        const int index = XClipboardHistory::IndexOfClip(set);
        QVAssertText(index != -1, "i != kCFNotFound");
        QVAssertText(index < XClipboardHistory::Count(), "i < XClipboardHistory::Count()");
        if (index < 0 || index >= XClipboardHistory::Count())
            continue;
        if (index == to)
            ++to;
        else if (index == to - 1)
            ;
        else if (index < to - 1)
        {
            XClipboardHistory::Relocate(index, int(to - 1));
            moved = true;
        }
        else
        {
            XClipboardHistory::Relocate(index, int(to));
            ++to;
            moved = true;
        }
    }
    XClipboardHistory::ReleaseNotifications();
    return moved;
}

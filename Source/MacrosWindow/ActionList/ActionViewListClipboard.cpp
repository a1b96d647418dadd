// What moves actions between an action list, the clipboard and other lists: the clipboard item
// of rows, paste, duplicate, the keyboard move, drags out of the list and drops on it (actions,
// macros, groups, files and web addresses), wrapping rows in a container and unwrapping them,
// favourites and trying.
//
// The clipboard and a drag may come from any X client: what is read is bounded, parsed only by
// our property-list reader, and every action is made inside an insertion bracket, so copies get
// UIDs of their own and an element that does not load is skipped. Nested actions show as rows
// of this list, so a place in it is a list (the macro's or a container's) and an index there.
#include "MacrosWindow/ActionList/ActionViewListController.h"

#include <unordered_set>

#include <QMimeData>
#include <QUrl>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "MacrosWindow/FavoriteAddSheet.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/QVDragSession.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
namespace ListBoard = MacrosWindowCommands::MacrosPasteboard;

const QString kListPasteActions = QStringLiteral("Paste Actions");
const QString kListDuplicateActions = QStringLiteral("Duplicate Actions");
const QString kListDrag = QStringLiteral("Drag");
const QString kListURLType = QStringLiteral("text/uri-list");

bool ListCarries(const QMimeData* data, const QString& type)
{
    return data && data->hasFormat(type);
}

// The array a dragged value holds, bounded; none for anything else.
std::optional<QVariantList> ListDraggedArray(const QMimeData* data, const QString& type)
{
    const QByteArray bytes = data ? data->data(type) : QByteArray();
    if (bytes.isEmpty() || bytes.size() > ActionPlists::kMaximumPasteboardBytes)
        return std::nullopt;
    const QVResult<QVariant> plist = PlistFromData(bytes);
    return plist ? PlistArray(plist.value()) : std::nullopt;
}

QVariantList ListArrayOfRows(const std::vector<ActionViewListItemController*>& rows, QString* text)
{
    QVariantList array;
    for (const ActionViewListItemController* row : rows)
        if (const HBaseAction* action = row ? row->safeMacroAction() : nullptr)
        {
            if (text)
                *text += action->GetActionDescriptionString() + QLatin1Char('\n');
            array.append(action->CopyToPropertyList(true));
        }
    return array;
}

template <typename Action>
std::unique_ptr<Action> ListMadeOfType(HActionType type)
{
    std::unique_ptr<HBaseAction> made = HBaseAction::CreateActionOfType(type);
    auto* typed = dynamic_cast<Action*>(made.get());
    if (!typed)
        return nullptr;
    made.release();
    return std::unique_ptr<Action>(typed);
}

// The action one dragged UID makes for `type`; none for a UID the type skips.
void ListAppendForUID(HActionList& into, const QString& uid, int32_t type)
{
    using List = ActionViewListController;
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
    switch (type)
    {
    case List::kActionDragInsertExecuteMacro:
        if (macro)
            into.AppendAction(AExecuteMacro::NewExecuteMacroOrSubroutineFor(uid));
        break;
    case List::kActionDragInsertSetMacroEnable:
        if (auto action = ListMadeOfType<ASetMacroEnable>(HActionType::SetMacroEnable))
        {
            action->SetTargetAction(kSetMacroEnableEnable);
            action->SetMacroUID(uid);
            into.AppendAction(std::move(action));
        }
        break;
    case List::kActionDragInsertMarkMacro:
        if (macro)
            if (auto action = ListMadeOfType<AMarkMacro>(HActionType::MarkMacro))
            {
                action->SetMarkAction(kMarkMacroMark);
                action->SetMacroUID(uid);
                into.AppendAction(std::move(action));
            }
        break;
    case List::kActionDragInsertToggleMacroGroup:
        if (dynamic_cast<MMacroGroup*>(MMacroSerializedObject::FindObjectByUID(uid)))
            if (auto action = ListMadeOfType<AMacroGroupToggle>(HActionType::MacroGroupToggle))
            {
                action->SetToggleMode(kMacroGroupToggleToggle);
                action->SetMacroGroupUID(uid);
                into.AppendAction(std::move(action));
            }
        break;
    case List::kActionDragInsertMacroActions:
        if (macro)
            if (const std::shared_ptr<HActionList> actions = macro->GetActionList())
                for (const auto& action : *actions)
                    into.AppendAction(action->Clone());
        break;
    default:
        break;
    }
}
} // namespace

// ---- Places ----

bool ActionViewListController::ListIsInside(const HActionList* list, HBaseAction& action)
{
    for (const std::shared_ptr<HActionList>& nested : AllNestedLists(action))
    {
        if (nested.get() == list)
            return true;
        for (const auto& each : *nested)
            if (ListIsInside(list, *each))
                return true;
    }
    return false;
}

HBaseAction* ActionViewListController::ContainerOf(const HActionList* list) const
{
    if (!mActions || list == mActions.get())
        return nullptr;
    const std::function<HBaseAction*(const HActionList&)> find = [&](const HActionList& in) -> HBaseAction* {
        for (const auto& action : in)
            for (const std::shared_ptr<HActionList>& nested : AllNestedLists(*action))
            {
                if (nested.get() == list)
                    return action.get();
                if (HBaseAction* found = find(*nested))
                    return found;
            }
        return nullptr;
    };
    return find(*mActions);
}

ActionViewListController::Place ActionViewListController::PlaceForShownIndex(int64_t index) const
{
    if (mList && index >= 0)
    {
        int64_t k = 0;
        for (ViewListItem* view : mList->visibleSubviews())
            if (const ActionViewListItemController* row = controllerForView(view))
            {
                if (k++ != index)
                    continue;
                int64_t at = -1;
                if (HActionList* list = ListHolding(row->safeMacroAction(), &at))
                    return {list, at};
                break;
            }
    }
    return {mActions.get(), mActions ? mActions->Count() : 0};
}

int64_t ActionViewListController::dropIndexForLocation(const QPointF& locationInWindow) const
{
    ViewListItem* under = mList ? mList->viewUnderMouse(locationInWindow) : nullptr;
    if (!under || !controllerForView(under))
        return mList ? mList->currentDropIndex() : 0;
    int64_t k = 0;
    for (ViewListItem* view : mList->visibleSubviews())
    {
        if (view == under)
            break;
        if (controllerForView(view))
            ++k;
    }
    const QPointF point = mList->convertPointFromWindow(locationInWindow);
    return point.y() < under->frame().center().y() ? k : k + 1;
}

std::vector<ActionViewListItemController*>
ActionViewListController::OutermostRows(const std::vector<ActionViewListItemController*>& rows) const
{
    std::vector<HBaseAction*> containers;
    for (const ActionViewListItemController* row : rows)
        if (HBaseAction* action = row ? row->safeMacroAction() : nullptr; action && showsNestedActionsOf(*action))
            containers.push_back(action);
    std::vector<ActionViewListItemController*> outermost;
    std::unordered_set<const ActionViewListItemController*> seen;
    for (ActionViewListItemController* row : rows)
    {
        const HBaseAction* action = row ? row->safeMacroAction() : nullptr;
        if (!action || !seen.insert(row).second)
            continue;
        bool inside = false;
        for (const HBaseAction* container : containers)
            inside = inside || (container != action && container->ContainsNestedAction(action));
        if (!inside)
            outermost.push_back(row);
    }
    return outermost;
}

void ActionViewListController::ExtractActions(const std::vector<ActionViewListItemController*>& rows, HActionList& into)
{
    for (ActionViewListItemController* row : OutermostRows(rows))
    {
        int64_t index = -1;
        HActionList* list = ListHolding(row->safeMacroAction(), &index);
        if (!list)
        {
            QVAssertFailed("index != NSNotFound");
            continue;
        }
        into.AppendAction(list->ExtractAndRemoveAction(index));
        row->clearMacroAction();
    }
}

namespace
{
// `place`'s index once the rows' actions have left its list.
int64_t ListIndexAfterTaking(const HActionList& list, int64_t index, const std::vector<const HBaseAction*>& taken)
{
    int64_t at = index;
    for (const HBaseAction* action : taken)
        if (const int64_t i = list.IndexOfAction(action); i >= 0 && i < list.Count() && i < index)
            --at;
    return at;
}

std::vector<const HBaseAction*> ListActionsOf(const std::vector<ActionViewListItemController*>& rows)
{
    std::vector<const HBaseAction*> actions;
    for (const ActionViewListItemController* row : rows)
        if (const HBaseAction* action = row ? row->safeMacroAction() : nullptr)
            actions.push_back(action);
    return actions;
}
} // namespace

// ---- The clipboard ----

std::optional<Platform::PasteboardContents>
ActionViewListController::controllersAsPasteboardItem(const std::vector<ActionViewListItemController*>& rows) const
{
    QString text;
    const QVariantList array = ListArrayOfRows(OutermostRows(rows), &text);
    if (array.isEmpty())
        return std::nullopt;
    QVResult<QByteArray> data = PlistToData(array);
    if (!data)
    {
        QVLog("always", "The copied actions could not be written: %@", data.error());
        return std::nullopt;
    }
    Platform::PasteboardContents item;
    item.push_back({Platform::Utf8TextMimeType(), text.toUtf8()});
    item.push_back({ActionPlists::ActionArrayType(), std::move(data.value())});
    return item;
}

bool ActionViewListController::canPasteActions()
{
    return ActionPlists::PasteboardHasActions();
}

void ActionViewListController::pasteActions()
{
    HActionList pasted;
    if (!ActionPlists::GetPasteboardActions(pasted))
        return;
    if (QVWindow* window = mList ? mList->qvWindow() : nullptr)
        window->makeFirstResponder(mList);
    addSwallowActions(pasted, kActionListFocusDetailIfSafe, kActionListInsertAfterSelection, kListPasteActions);
    QVAssertText(pasted.IsEmpty(), "pasteActions->IsEmpty()");
}

void ActionViewListController::pasteWhere(int where, const std::vector<ActionViewListItemController*>& rows)
{
    if (where < 0 || where > 2)
        return;
    HActionList pasted;
    if (!ActionPlists::GetPasteboardActions(pasted))
        return;
    std::vector<ActionViewListItemController*> given;
    for (ActionViewListItemController* row : rows)
        if (row && row->safeMacroAction() && indexOfController(row) >= 0)
            given.push_back(row);
    if (where == 2)
        replaceActionControllers(given, &pasted, kListPasteActions);
    else
    {
        Place place{mActions.get(), where == 0 ? 0 : (mActions ? mActions->Count() : 0)};
        if (!given.empty())
        {
            const ActionViewListItemController* row = where == 0 ? given.front() : given.back();
            int64_t index = -1;
            if (HActionList* list = ListHolding(row->safeMacroAction(), &index))
                place = {list, index + (where == 1 ? 1 : 0)};
        }
        InsertSwallow(place, pasted, kActionListFocusDetailIfSafe, kListPasteActions);
    }
    QVAssertText(pasted.IsEmpty(), "pasteActions->IsEmpty()");
}

bool ActionViewListController::pasteActionsFromPlist(const QVariant& array, int64_t position, const QString& undoTitle)
{
    HActionList copies;
    copies.AppendActionsFromPList(array);
    if (copies.IsEmpty() || !mActions)
        return false;
    if (QVWindow* window = mList ? mList->qvWindow() : nullptr)
        window->makeFirstResponder(mList);
    addSwallowActions(copies, kActionListFocusDetailIfSafe, position, undoTitle);
    return true;
}

void ActionViewListController::duplicateSelection()
{
    duplicateControllers(selectedControllers());
}

void ActionViewListController::duplicateControllers(const std::vector<ActionViewListItemController*>& rows)
{
    const std::vector<ActionViewListItemController*> outermost = OutermostRows(rows);
    if (outermost.empty())
        return;
    const QVariantList array = ListArrayOfRows(outermost, nullptr);
    int64_t index = -1;
    HActionList* list = ListHolding(outermost.back()->safeMacroAction(), &index);
    HActionList copies;
    copies.AppendActionsFromPList(array);
    if (copies.IsEmpty() || !list)
        return;
    if (QVWindow* window = mList ? mList->qvWindow() : nullptr)
        window->makeFirstResponder(mList);
    // Right after the last of the rows, in the list that holds it.
    InsertSwallow({list, index + 1}, copies, kActionListFocusDetailIfSafe, kListDuplicateActions);
}

void ActionViewListController::moveSelection(ViewListItem* before)
{
    const std::vector<ActionViewListItemController*> rows = OutermostRows(selectedControllers());
    if (rows.empty() || !mActions)
        return;
    Place place{mActions.get(), mActions->Count()};
    if (const ActionViewListItemController* target = controllerForView(before))
    {
        int64_t index = -1;
        if (HActionList* list = ListHolding(target->safeMacroAction(), &index))
            place = {list, index};
    }
    for (const ActionViewListItemController* row : rows)
        if (ListIsInside(place.list, *row->safeMacroAction()))
        {
            XErrorBeep("An action cannot move into itself");
            return;
        }
    place.index = ListIndexAfterTaking(*place.list, place.index, ListActionsOf(rows));
    HActionList taken;
    ExtractActions(rows, taken);
    if (taken.IsEmpty())
        return;
    InsertSwallow(place, taken, kActionListFocusList, QStringLiteral("Move Actions"));
    if (QVWindow* window = mList ? mList->qvWindow() : nullptr)
        window->makeFirstResponder(mList);
}

// ---- Drags ----

int32_t ActionViewListController::dragInsertTypeForPasteboard(const QMimeData* data, uint64_t modifiers)
{
    using Modifiers::CocoaModifiersOnly;
    const bool plain = CocoaModifiersOnly(modifiers, 0) || CocoaModifiersOnly(modifiers, kCocoaOption | kCocoaCommand);
    if (ListCarries(data, ListBoard::kMacroUIDsType))
    {
        if (plain)
            return kActionDragInsertExecuteMacro;
        if (CocoaModifiersOnly(modifiers, kCocoaCommand | kCocoaShift))
            return kActionDragInsertSetMacroEnable;
        if (CocoaModifiersOnly(modifiers, kCocoaShift | kCocoaOption))
            return kActionDragInsertMarkMacro;
        if (CocoaModifiersOnly(modifiers, kCocoaOption))
            return kActionDragInsertMacroActions;
        return kActionDragInsertNone;
    }
    if (ListCarries(data, ListBoard::kMacroGroupUIDsType))
    {
        if (plain)
            return kActionDragInsertToggleMacroGroup;
        if (CocoaModifiersOnly(modifiers, kCocoaCommand | kCocoaShift))
            return kActionDragInsertSetMacroEnable;
    }
    return kActionDragInsertNone;
}

uint64_t ActionViewListController::operationsForInsertType(int32_t type)
{
    switch (type)
    {
    case kActionDragInsertExecuteMacro:
        return kQVDragOperationLink | kQVDragOperationGeneric;
    case kActionDragInsertSetMacroEnable:
    case kActionDragInsertMarkMacro:
    case kActionDragInsertToggleMacroGroup:
        return kQVDragOperationGeneric;
    case kActionDragInsertMacroActions:
        return kQVDragOperationCopy | kQVDragOperationGeneric;
    default:
        return kQVDragOperationNone;
    }
}

std::vector<ActionViewListItemController*> ActionViewListController::DraggedRows(const QVDraggingInfo& info,
                                                                                 ActionViewListController** from) const
{
    *from = nullptr;
    ViewList* source = nullptr;
    for (QObject* at = info.source; at && !source; at = at->parent())
        source = qobject_cast<ViewList*>(at);
    ActionViewListController* controller = ForViewList(source);
    if (!controller || !source->dragInProgress())
        return {};
    *from = controller;
    std::vector<ActionViewListItemController*> rows;
    for (const auto& each : source->draggedControllers())
        if (auto* row = dynamic_cast<ActionViewListItemController*>(each.get()); row && row->holder() == controller)
            rows.push_back(row);
    return rows;
}

uint64_t ActionViewListController::actionDraggingOperation(const QVDraggingInfo& info, int64_t index,
                                                           uint64_t modifiers) const
{
    uint64_t mask = info.sourceOperationMask;
    if (Modifiers::CocoaModifiersOnly(modifiers, kCocoaOption))
        mask &= kQVDragOperationCopy;
    else if (Modifiers::CocoaModifiersOnly(modifiers, kCocoaOption | kCocoaCommand))
        mask &= kQVDragOperationLink;
    if (ListCarries(info.data, ActionPlists::ActionArrayType()))
    {
        if (mask & kQVDragOperationMove)
        {
            // A container may not go into itself: neither into a list its row holds nor, here
            // where nested actions are rows of the list, before one of its own nested rows.
            ActionViewListController* from = nullptr;
            const std::vector<ActionViewListItemController*> rows = DraggedRows(info, &from);
            const Place place = PlaceForShownIndex(index);
            for (const ActionViewListItemController* row : rows)
            {
                if (row->view() && mList && row->view()->isAncestorOf(mList))
                    return kQVDragOperationNone;
                if (from == this && ListIsInside(place.list, *row->safeMacroAction()))
                    return kQVDragOperationNone;
            }
            return kQVDragOperationMove;
        }
        if (mask & kQVDragOperationCopy)
            return kQVDragOperationCopy;
        return mask & kQVDragOperationGeneric ? kQVDragOperationGeneric : kQVDragOperationNone;
    }
    if (ListCarries(info.data, ListBoard::kMacroUIDsType) || ListCarries(info.data, ListBoard::kMacroGroupUIDsType))
    {
        const uint64_t m = operationsForInsertType(dragInsertTypeForPasteboard(info.data, modifiers)) & mask;
        for (const uint64_t operation : {kQVDragOperationCopy, kQVDragOperationLink, kQVDragOperationGeneric})
            if (m & operation)
                return operation;
        return kQVDragOperationNone;
    }
    if ((mask & kQVDragOperationGeneric) && ListCarries(info.data, kListURLType))
        return kQVDragOperationGeneric;
    return kQVDragOperationNone;
}

bool ActionViewListController::performDragOperation(const QVDraggingInfo& info, int64_t index, uint64_t modifiers)
{
    const uint64_t operation = actionDraggingOperation(info, index, modifiers);
    if (ListCarries(info.data, ActionPlists::ActionArrayType()))
    {
        if (operation == kQVDragOperationNone)
            return false;
        if (operation != kQVDragOperationMove)
            return dragCopy(info.data, index, QStringLiteral("Drag Copy"));
        ActionViewListController* from = nullptr;
        const std::vector<ActionViewListItemController*> rows = DraggedRows(info, &from);
        if (from == this)
            return dragMove(rows, index);
        if (from && !rows.empty())
        {
            RyViewAnimation::disableAnimations();
            from->deleteActionControllers(rows, QStringLiteral("Delete Action"));
            RyViewAnimation::enableAnimations();
        }
        return dragCopy(info.data, index, kListDrag);
    }
    if (ListCarries(info.data, ListBoard::kMacroUIDsType) || ListCarries(info.data, ListBoard::kMacroGroupUIDsType))
    {
        const int32_t type = dragInsertTypeForPasteboard(info.data, modifiers);
        if (operation == kQVDragOperationNone)
            return false;
        const QString arrayType = ListCarries(info.data, ListBoard::kMacroUIDsType) ? ListBoard::kMacroUIDsType : ListBoard::kMacroGroupUIDsType;
        QStringList uids;
        for (const QVariant& uid : ListDraggedArray(info.data, arrayType).value_or(QVariantList()))
            if (const std::optional<QString> text = PlistString(uid))
                uids.append(*text);
        return dragInsertMacros(uids, type, index, QStringLiteral("Drag Macros"));
    }
    if (operation == kQVDragOperationGeneric && ListCarries(info.data, kListURLType))
    {
        const std::optional<QUrl> url = MacrosWindowCommands::DroppedURL(info);
        if (!url)
            return false;
        std::unique_ptr<HActionList> actions = HBaseAction::CreateActionsForDraggedURL(*url, nullptr);
        if (!actions || actions->IsEmpty())
            return false;
        InsertSwallow(PlaceForShownIndex(index), *actions, kActionListFocusDetailIfSafe, kListDrag);
        return true;
    }
    return false;
}

bool ActionViewListController::dragMove(const std::vector<ActionViewListItemController*>& rows, int64_t index)
{
    const std::vector<ActionViewListItemController*> moving = OutermostRows(rows);
    if (moving.empty() || !mActions)
        return false;
    Place place = PlaceForShownIndex(index);
    bool sameList = true;
    for (const ActionViewListItemController* row : moving)
    {
        if (ListIsInside(place.list, *row->safeMacroAction()))
            return false;
        int64_t at = -1;
        sameList = sameList && ListHolding(row->safeMacroAction(), &at) == place.list;
    }
    if (sameList)
    {
        if (!moveControllers(moving, place.index))
            return false;
        QList<ViewListItem*> select;
        for (ActionViewListItemController* row : moving)
            if (row->view())
                select.append(row->view());
        swishActions(Visible(), select, kActionListFocusList, kListDrag);
        return true;
    }
    place.index = ListIndexAfterTaking(*place.list, place.index, ListActionsOf(moving));
    HActionList taken;
    ExtractActions(moving, taken);
    if (taken.IsEmpty())
        return false;
    InsertSwallow(place, taken, kActionListFocusList, kListDrag);
    return true;
}

bool ActionViewListController::dragCopy(const QMimeData* data, int64_t index, const QString& undoTitle)
{
    const std::optional<QVariantList> array = ListDraggedArray(data, ActionPlists::ActionArrayType());
    if (!array || !mActions)
        return false;
    return InsertMade(
        *array, [](const QVariant& element, HActionList& into) { into.AppendAction(HBaseAction::CreateFromPropertyList(element)); },
        index, undoTitle);
}

bool ActionViewListController::dragInsertMacros(const QStringList& uids, int32_t type, int64_t index,
                                                const QString& undoTitle)
{
    if (!mActions || type == kActionDragInsertNone)
        return false;
    QVariantList each;
    for (const QString& uid : uids)
        each.append(uid);
    return InsertMade(
        each, [type](const QVariant& uid, HActionList& into) { ListAppendForUID(into, uid.toString(), type); }, index,
        undoTitle);
}

bool ActionViewListController::InsertMade(const QVariantList& sources,
                                          const std::function<void(const QVariant&, HActionList&)>& make, int64_t index,
                                          const QString& undoTitle)
{
    // One insertion for all: the new actions get UIDs of their own, and references among them
    // follow their copies. What fails to load is skipped.
    HActionList made;
    MMacroInsertion::Start();
    for (const QVariant& source : sources)
    {
        try
        {
            make(source, made);
        }
        catch (const XException& exception)
        {
            QVLog("always", "A dropped action was skipped: %@", exception.Message());
            QVAssertFailed("newAction");
        }
    }
    MMacroInsertion::Finish(made);
    if (made.IsEmpty())
        return false;
    InsertSwallow(PlaceForShownIndex(index), made, kActionListFocusDetailIfSafe, undoTitle);
    return true;
}

// ---- Containers ----

void ActionViewListController::engroupControllers(const std::vector<ActionViewListItemController*>& rows,
                                                  HBaseAction::EngroupSelection kind)
{
    const std::vector<ActionViewListItemController*> wrapped = OutermostRows(rows);
    QVAssertText(!wrapped.empty(), "!IsEmpty( controllers )");
    if (wrapped.empty() || kind == HBaseAction::EngroupSelection::NewMacro)
        return;
    HBaseAction::Engrouped made = HBaseAction::CreateActionForForEngroup(nullptr, kind);
    if (!made.action || !made.list)
        return;
    // Where the container goes: right after the last of the rows, in the list that holds it.
    int64_t last = -1;
    HActionList* list = ListHolding(wrapped.back()->safeMacroAction(), &last);
    if (!list)
        return;
    RyViewAnimation::disableAnimations();
    const Place place{list, ListIndexAfterTaking(*list, last + 1, ListActionsOf(wrapped))};
    HActionList taken;
    ExtractActions(wrapped, taken);
    while (!taken.IsEmpty())
        made.list->AppendAction(taken.ExtractAndRemoveAction(0));
    HActionList container;
    container.AppendAction(std::move(made.action));
    if (QVWindow* window = mList ? mList->qvWindow() : nullptr)
        window->makeFirstResponder(mList);
    InsertSwallow(place, container, kActionListFocusDetailIfSafe, QStringLiteral("Engroup Actions"));
    RyViewAnimation::enableAnimations();
}

void ActionViewListController::degroupControllers(const std::vector<ActionViewListItemController*>& rows)
{
    const std::vector<ActionViewListItemController*> outermost = OutermostRows(rows);
    QVAssertText(!outermost.empty(), "!IsEmpty( controllers )");
    if (outermost.empty())
        return;
    int64_t index = -1;
    const HActionList* nested = ListHolding(outermost.front()->safeMacroAction(), &index);
    HBaseAction* container = ContainerOf(nested);
    QVAssertText(container != nullptr, "ourParentActionViewListItemController");
    if (!container)
        return;
    std::vector<ActionViewListItemController*> taking;
    for (ActionViewListItemController* row : outermost)
    {
        int64_t at = -1;
        if (ListHolding(row->safeMacroAction(), &at) == nested)
            taking.push_back(row);
        else
            QVAssertFailed("index != NSNotFound");
    }
    RyViewAnimation::disableAnimations();
    HActionList taken;
    ExtractActions(taking, taken);
    int64_t containerIndex = -1;
    HActionList* outer = ListHolding(container, &containerIndex);
    Place place{outer, containerIndex + 1};
    if (outer && container->IsEmptyOfActions())
    {
        // The container goes and its actions take its place.
        if (ViewListItem* view = RowViewOfUID(container->GetActionUID()))
            if (ActionViewListItemController* row = controllerForView(view))
                row->clearMacroAction();
        outer->RemoveActionAtIndex(containerIndex);
        place.index = containerIndex;
    }
    if (outer)
        InsertSwallow(place, taken, kActionListFocusDetail, QStringLiteral("Degroup Actions"));
    QVAssertText(taken.IsEmpty(), "temporaryList->IsEmpty()");
    RyViewAnimation::enableAnimations();
}

// ---- Favourites and trying ----

void ActionViewListController::addToFavorites(const std::vector<ActionViewListItemController*>& rows)
{
    auto copies = std::make_shared<HActionList>();
    MMacroInsertion::Start();
    for (const ActionViewListItemController* row : OutermostRows(rows))
        copies->AppendAction(row->safeMacroAction()->Clone());
    MMacroInsertion::Finish(*copies);
    for (const auto& action : *copies)
        action->EnsureUniqueActionUID();
    FavoriteAddSheet::addFavoriteSwallowActions(copies, mList ? mList->qvWindow() : nullptr);
}

void ActionViewListController::tryActions()
{
    std::vector<ActionViewListItemController*> rows = selectedControllers();
    if (rows.empty())
        for (const auto& row : mRows)
            rows.push_back(row.get());
    HActionList trying;
    for (const ActionViewListItemController* row : OutermostRows(rows))
        trying.AppendAction(row->safeMacroAction()->Clone());
    if (!trying.IsEmpty())
        trying.TryActions();
}

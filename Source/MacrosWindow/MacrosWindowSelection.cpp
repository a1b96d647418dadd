// The Macros window's detail area following the selection: the one decision per burst of
// selection changes, the pages of descriptions, and the selection-state dictionary that undo
// steps and the window's settings carry (with the path that finds a focused text field again).
#include <algorithm>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include "Descriptions/Macros/MacroSummaries.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacroInspectorController.h"
#include "MacrosWindow/MacroSmartGroupEditDetailController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/RecentMacrosController.h"
#include "MacrosWindow/MacrosWindowRows.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Views/QVDragSession.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kSelectedMacroGroupUIDsKey = QStringLiteral("SelectedMacroGroupUIDs");
const QString kMacroGroupViewListIsFirstResponderKey = QStringLiteral("MacroGroupViewListIsFirstResponder");
const QString kDisplayingGroupsKey = QStringLiteral("DisplayingGroups");
const QString kSelectedMacroUIDsKey = QStringLiteral("SelectedMacroUIDs");
const QString kMacrosViewListIsFirstResponderKey = QStringLiteral("MacrosViewListIsFirstResponder");
const QString kTextFieldViewPathKey = QStringLiteral("TextFieldViewPath");
const QString kTextFieldSelectionRangeKey = QStringLiteral("TextFieldSelectionRange");
const QString kDecisionKey = QStringLiteral("deferredSelectionChanged");
const QString kSaveStateKey = QStringLiteral("saveSelectionState");

template <typename Row>
std::vector<std::shared_ptr<Row>> RowsOf(const ViewListControllers& controllers)
{
    std::vector<std::shared_ptr<Row>> rows;
    for (const auto& controller : controllers)
        if (auto row = std::dynamic_pointer_cast<Row>(controller))
            rows.push_back(std::move(row));
    return rows;
}

// The lists' selection reaches the window through this; the window may be gone first.
class MacrosWindowListsDelegate : public ViewListProtocol
{
public:
    explicit MacrosWindowListsDelegate(MacrosWindowController* window) : mWindow(window) {}
    void viewListDidSetSelection(ViewList* list) override
    {
        if (mWindow)
            mWindow->viewListDidSetSelection(list);
    }
    std::optional<bool> viewListCanDeleteSelection(ViewList* list) override
    {
        if (!mWindow)
            return false;
        if (list == mWindow->groupsViewList())
            return MacrosWindowCommands::CanDeleteGroups(mWindow->commandSelection());
        if (list == mWindow->macrosViewList())
            return MacrosWindowCommands::CanDeleteMacros(mWindow->commandSelection());
        return false;
    }
    bool respondsToViewListDeleteSelection() const override { return true; }
    void viewListDeleteSelection(ViewList* list) override
    {
        if (!mWindow)
            return;
        if (list == mWindow->groupsViewList())
            mWindow->deleteSelectedMacroGroups();
        else if (list == mWindow->macrosViewList())
            mWindow->deleteSelectedMacros();
    }
    std::optional<bool> viewListCanCopySelection(ViewList* list) override
    {
        return mWindow && (list == mWindow->groupsViewList() || list == mWindow->macrosViewList()) &&
               list->countOfSelectedViews() > 0;
    }
    std::optional<Platform::PasteboardContents>
    viewListControllersAsPasteboardItem(ViewList* list, const ViewListControllers& controllers) override
    {
        if (!mWindow)
            return std::nullopt;
        if (list == mWindow->groupsViewList())
            return MacrosWindowCommands::GroupsPasteboardItem(RowsOf<MacroGroupViewListItemController>(controllers));
        if (list == mWindow->macrosViewList())
            return MacrosWindowCommands::MacrosPasteboardItem(mWindow->macroList().expandControllersArrayIncludingFiltered(
                RowsOf<MacroViewListItemController>(controllers)));
        return std::nullopt;
    }
    std::optional<uint64_t> viewListSourceOperationMaskForLocal(ViewList* list, bool) override
    {
        if (mWindow && list == mWindow->macrosViewList())
            return MacrosWindowCommands::MacrosPasteboard::kMacrosSourceOperations;
        if (mWindow && list == mWindow->groupsViewList())
            return MacrosWindowCommands::MacrosPasteboard::kGroupsSourceOperations;
        return uint64_t(0);
    }
    std::optional<bool> viewListCanPasteSelection(ViewList* list) override
    {
        const auto kind = ListKind(list);
        return kind && MacrosWindowCommands::CanPaste(mWindow->commandSelection(), *kind, mWindow->offeredTypes());
    }
    bool respondsToViewListPasteSelection() const override { return true; }
    void viewListPasteSelection(ViewList* list) override
    {
        if (const auto kind = ListKind(list))
            MacrosWindowCommands::Paste(mWindow->commandSelection(), *kind, mWindow->offeredTypes());
    }
    std::optional<bool> viewListCanDuplicateSelection(ViewList* list) override
    {
        return ListKind(list).has_value() && list->countOfSelectedViews() > 0;
    }
    void viewListDuplicateSelection(ViewList* list) override
    {
        const auto kind = ListKind(list);
        if (!kind || list->countOfSelectedViews() == 0)
            return;
        // The copies come out selected with their name ready for editing.
        mWindow->setCanSelectName(true);
        mWindow->setSelectMacros({});
        MacrosWindowCommands::DuplicateSelection(mWindow->commandSelection(), *kind);
    }
    std::optional<uint64_t> viewListDraggingEntered(ViewList* list, const QVDraggingInfo& info) override
    {
        return viewListDraggingUpdated(list, info);
    }
    std::optional<uint64_t> viewListDraggingUpdated(ViewList* list, const QVDraggingInfo& info) override
    {
        if (!mWindow || list != mWindow->groupsViewList())
            return uint64_t(kQVDragOperationNone);
        return MacrosWindowCommands::DropOperation(info, QVEvent::CurrentModifierFlags());
    }
    bool viewListPerformDragOperation(ViewList* list, const QVDraggingInfo& info, int64_t index) override
    {
        if (!mWindow || list != mWindow->groupsViewList())
            return false;
        const QList<ViewListItem*> shown = list->visibleSubviews();
        if (index < 0 || index >= shown.size())
            return false;
        const auto target = MacrosWindowGroupRow(shown.at(index));
        // Only the rows this window's own macros list is dragging count as dragged macros.
        MacroListController::MacroControllers dragged;
        if (ViewList* macros = mWindow->macrosViewList(); macros && info.source == macros)
            dragged = RowsOf<MacroViewListItemController>(macros->draggedControllers());
        return MacrosWindowCommands::PerformDrop(mWindow->commandSelection(), info, QVEvent::CurrentModifierFlags(),
                                                 target.get(), dragged);
    }
    // Each drop target applies its own modifier rules to everything offered.
    std::optional<bool> viewListIgnoreModifierKeysForDraggingSession(ViewList*) override { return true; }
    // Delete alone edits text; rows go with Ctrl+Delete.
    std::optional<bool> viewListDeleteKeyRequiresCommandKey(ViewList*) override { return true; }

private:
    std::optional<MacrosWindowCommands::PasteList> ListKind(ViewList* list) const
    {
        if (mWindow && list == mWindow->groupsViewList())
            return MacrosWindowCommands::PasteList::kGroups;
        if (mWindow && list == mWindow->macrosViewList())
            return MacrosWindowCommands::PasteList::kMacros;
        return std::nullopt;
    }

    QPointer<MacrosWindowController> mWindow;
};

// A text field edits through its inner line edit, the stand-in of the field editor here.
bool IsTextResponder(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
           qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QVTextField*>(object) ||
           qobject_cast<const QVTextView*>(object);
}

bool IsTextFieldOrView(const QObject* object)
{
    return qobject_cast<const QVTextField*>(object) || qobject_cast<const QVTextView*>(object) ||
           qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object) ||
           qobject_cast<const QLineEdit*>(object);
}

// The editing widget behind a field or view.
QWidget* EditorOf(QWidget* view)
{
    if (auto* field = qobject_cast<QVTextField*>(view))
        return field->lineEdit();
    if (qobject_cast<QVTextView*>(view))
        if (QWidget* proxy = view->focusProxy())
            return proxy;
    return view;
}

std::pair<qint64, qint64> SelectedRange(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->hasSelectedText() ? std::pair<qint64, qint64>(line->selectionStart(), line->selectionLength())
                                       : std::pair<qint64, qint64>(line->cursorPosition(), 0);
    QTextCursor cursor;
    if (auto* text = qobject_cast<QTextEdit*>(editor))
        cursor = text->textCursor();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        cursor = plain->textCursor();
    else
        return {0, 0};
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void SelectRange(QWidget* editor, qint64 location, qint64 length)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
    {
        const qint64 size = line->text().size();
        location = std::clamp<qint64>(location, 0, size);
        line->setSelection(int(location), int(std::clamp<qint64>(length, 0, size - location)));
        return;
    }
    const auto apply = [location, length](QTextCursor cursor, qint64 size) {
        const qint64 start = std::clamp<qint64>(location, 0, size);
        cursor.setPosition(int(start));
        cursor.setPosition(int(std::clamp<qint64>(start + std::max<qint64>(length, 0), 0, size)), QTextCursor::KeepAnchor);
        return cursor;
    };
    if (auto* text = qobject_cast<QTextEdit*>(editor))
        text->setTextCursor(apply(text->textCursor(), text->document()->characterCount() - 1));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->setTextCursor(apply(plain->textCursor(), plain->document()->characterCount() - 1));
}

// The platform's range text "{location, length}", read leniently (missing numbers are 0).
QString RangeString(qint64 location, qint64 length)
{
    return QStringLiteral("{%1, %2}").arg(location).arg(length);
}

std::pair<qint64, qint64> RangeFromString(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    qint64 values[2] = {0, 0};
    int found = 0;
    for (auto it = number.globalMatch(text.left(64)); it.hasNext() && found < 2;)
        values[found++] = it.next().captured().toLongLong();
    return {std::max<qint64>(values[0], 0), std::max<qint64>(values[1], 0)};
}

// The view's superview in the path's sense: a scroll view's document view belongs to the scroll
// view (its clip view is left out of paths).
QWidget* PathSuperview(QWidget* view, qsizetype& index)
{
    QWidget* parent = view->parentWidget();
    if (!parent)
        return nullptr;
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    index = siblings.indexOf(view);
    for (QWidget* up = parent; up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QVScrollView*>(up))
        {
            if (scroll->documentView() == view)
                return scroll;
            break;
        }
    return parent;
}
} // namespace

void MacrosWindowController::viewListDidSetSelection(ViewList* list)
{
    // The group list's selection chooses the macros listed; the rebuild asks for the decision
    // itself.
    if (list == groupsViewList())
        reloadMacros(false);
    else if (list == macrosViewList())
        selectionChanged();
}

void MacrosWindowController::installListsDelegate()
{
    mListsDelegate = std::make_shared<MacrosWindowListsDelegate>(this);
    for (ViewList* list : {groupsViewList(), macrosViewList()})
        if (list)
            list->setDelegate(mListsDelegate);
}

// ---- The decision ----

void MacrosWindowController::selectionChanged()
{
    // Clicks on a detail about to change are ignored until the decision.
    for (QVScrollView* scroll : {i_groupEditDetailScrollView.data(), i_smartGroupEditDetailScrollView.data(),
                                 i_macroEditDetailScrollView.data()})
        if (scroll && scroll->documentView())
            scroll->documentView()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The scheduler may send a job on its way while this pass of the main loop is still making
    // requests; only the job of the last request decides, so a burst costs one decision.
    const uint64_t request = ++mSelectionRequest;
    QPointer<MacrosWindowController> self(this);
    performCoalesced(kDecisionKey, 0.001, [self, request] {
        if (self && self->mSelectionRequest == request)
            self->deferredSelectionChanged();
    });
}

void MacrosWindowController::selectionChangedNow()
{
    cancelCoalesced(kDecisionKey);
    ++mSelectionRequest;
    deferredSelectionChanged();
}

void MacrosWindowController::deferredSelectionChanged()
{
    ++mSelectionDecisions;
    // 1. Clearing a search that hides the selection comes with the macro list's search.
    for (QVScrollView* scroll : {i_groupEditDetailScrollView.data(), i_smartGroupEditDetailScrollView.data(),
                                 i_macroEditDetailScrollView.data()})
        if (scroll && scroll->documentView())
            scroll->documentView()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    stopRecording();
    if (!groupsViewList() || !macrosViewList())
        return;
    // 2. A disabled group revealed earlier and now deselected hides again.
    if (!showDisabledMacroGroups())
        for (ViewListItem* row : groupsViewList()->visibleSubviews())
        {
            const auto controller = MacrosWindowGroupRow(row);
            const MMacroGroup* group = controller ? controller->macroGroup() : nullptr;
            if (group && !group->IsActive() && !row->selected())
            {
                reloadGroups(false);
                break;
            }
        }
    // 3.
    i_singleMacroEntrySelectionUID.reset();
    const bool edit = editState();
    // 4.
    QList<ViewListItem*> macroViews = macrosViewList()->selectedViews();
    bool selectingMacros = false;
    if (!mMacroList->selectMacros().empty())
    {
        macroViews.removeIf([this](ViewListItem* row) {
            const auto controller = MacrosWindowMacroRow(row);
            const MMacro* macro = controller ? controller->macro() : nullptr;
            return !macro || !mMacroList->selectMacros().contains(macro->GetUID());
        });
        selectingMacros = !macroViews.isEmpty();
    }
    // 5.
    const QList<ViewListItem*> groupViews = groupsViewList()->selectedViews();
    // 6.
    QObject* responder = window() ? window()->firstResponder() : nullptr;
    bool displayGroups = false;
    bool displayMacros = false;
    if (i_selectGroup)
        displayGroups = true;
    else if (selectingMacros)
        displayMacros = true;
    else if (macroViews.isEmpty() && !groupViews.isEmpty())
        displayGroups = true;
    else if (!macroViews.isEmpty() && !groupViews.isEmpty())
    {
        if (responder == groupsViewList())
            displayGroups = true;
        else if (responder == macrosViewList())
            displayMacros = true;
        else
            (i_displayingGroups ? displayGroups : displayMacros) = true;
    }
    std::optional<QString> historyUID;
    if (!edit)
    {
        // 7.
        hideGroupEditDetail();
        hideSmartGroupEditDetail();
        hideMacroEditDetail();
        hideActionsList();
        i_displayingGroups = displayGroups;
        QStringList uids;
        const QString html = htmlForDisplayWithMacroViews(macroViews, &uids);
        if (uids.size() == 1)
        {
            i_singleMacroEntrySelectionUID = uids.front();
            if (!displayGroups)
                historyUID = uids.front();
        }
        else if (uids.size() >= 2)
            i_singleMacroEntrySelectionUID = duplicateMacroEntrySelectionForMacroViews(macroViews);
        i_webContentDisplayUIDs = uids;
        displayDetailWebContent(html);
        if (selectingMacros && window())
            window()->makeFirstResponder(macrosViewList());
    }
    else if (displayGroups)
    {
        // 8.
        i_webContentDisplayUIDs.clear();
        if (groupViews.isEmpty())
        {
            QVAssertFailed("not displayGroups or groupViews.count >= 1");
            displayDetailWebContent(MacrosWindowHTML::NoSelection());
        }
        else
        {
            i_displayingGroups = true;
            if (groupViews.size() >= 2)
            {
                displayDetailWebContent(MacrosWindowHTML::MultipleSelections());
                i_singleMacroEntrySelectionUID = MacroInspectorController::duplicateMacroEntrySelection();
            }
            else
            {
                const auto controller = MacrosWindowGroupRow(groupViews.front());
                if (controller)
                    i_singleMacroEntrySelectionUID = controller->uid();
                const bool startName = i_selectGroup && i_canSelectName;
                if (controller && controller->isMacroSmartGroup())
                {
                    MMacroSmartGroup* smart = controller->macroSmartGroup();
                    if (!isSmartGroupEditDetail() || i_smartGroupEditDetailController->macroSmartGroup() != smart ||
                        MacrosWindowUndo::ReloadInProgress())
                    {
                        i_smartGroupEditDetailController->setMacroSmartGroup(smart);
                        showSmartGroupEditDetail();
                    }
                    if (startName)
                        i_smartGroupEditDetailController->editName();
                }
                else if (controller && controller->isMacroGroup())
                {
                    MMacroGroup* group = controller->macroGroup();
                    if (!isGroupEditDetail() || i_groupEditDetailController->macroGroup() != group ||
                        MacrosWindowUndo::ReloadInProgress())
                    {
                        i_groupEditDetailController->setMacroGroup(group);
                        showGroupEditDetail();
                    }
                    if (startName)
                        i_groupEditDetailController->editName();
                }
                else if (controller && controller->isDisabledGroupHolder())
                    displayDetailWebContent(MacrosWindowHTML::DisplayContentForDisabledGroupHolder());
                else
                    QVAssertFailed("false");
            }
        }
        hideActionsList();
    }
    else if (displayMacros)
    {
        // 9.
        i_webContentDisplayUIDs.clear();
        if (macroViews.isEmpty())
            QVAssertFailed("macroViews.count >= 1");
        i_displayingGroups = false;
        if (macroViews.size() >= 2)
        {
            displayDetailWebContent(MacrosWindowHTML::MultipleSelections());
            i_singleMacroEntrySelectionUID = duplicateMacroEntrySelectionForMacroViews(macroViews);
        }
        else if (macroViews.size() == 1)
        {
            const auto controller = MacrosWindowMacroRow(macroViews.front());
            if (controller)
                i_singleMacroEntrySelectionUID = controller->uid();
            if (controller && controller->isFilteredMacroHolder())
            {
                displayDetailWebContent(displayContentForFilteredMacroHolder());
                historyUID = MacroViewListItemController::kFilteredMacroHolderUID();
            }
            else if (MMacro* macro = controller ? controller->macro() : nullptr)
            {
                if (isMacroEditDetail() && i_macroEditDetailController->macro() == macro &&
                    !MacrosWindowUndo::ReloadInProgress())
                    i_macroEditDetailController->updateGroupName();
                else
                {
                    i_macroEditDetailController->setMacro(macro);
                    showMacroEditDetail();
                }
                if (selectingMacros && i_canSelectName)
                    i_macroEditDetailController->editName();
                if (const MMacro* shown = i_macroEditDetailController->macro())
                    historyUID = shown->GetUID();
            }
        }
        else
            displayDetailWebContent(MacrosWindowHTML::NoSelection());
    }
    else
    {
        // 10.
        i_webContentDisplayUIDs.clear();
        displayDetailWebContent(MacrosWindowHTML::NoSelection());
    }
    // 11.
    i_selectGroup = false;
    mMacroList->setSelectMacros(QSet<QString>());
    i_canSelectName = true;
    if (i_fullyCreated)
        updateButtons();
    if (window())
        window()->recalculateKeyViewLoop();
    saveSelectionState();
    MacroInspectorController::Update();
    if (!i_macroHistoryController)
        i_macroHistoryController = std::make_unique<MacroHistoryController>();
    i_macroHistoryController->selectionChanged(historyUID);
    if (i_recentMacrosController)
        i_recentMacrosController->selectionChanged(singleMacroSelectionUID());
    adjustMacroStatusLine();
    updateWindowTitle();
}

std::optional<QString> MacrosWindowController::singleMacroSelectionUID() const
{
    if (i_singleMacroEntrySelectionUID && MMacroSerializedObject::FindMacroByUID(*i_singleMacroEntrySelectionUID))
        return i_singleMacroEntrySelectionUID;
    return std::nullopt;
}

QString MacrosWindowController::htmlForDisplay()
{
    return macrosViewList() ? htmlForDisplayWithMacroViews(macrosViewList()->selectedViews(), nullptr) : QString();
}

QString MacrosWindowController::htmlForDisplayWithMacroViews(const QList<ViewListItem*>& macroViews,
                                                             QStringList* resultingUIDs)
{
    // 1.
    if (resultingUIDs)
        resultingUIDs->clear();
    QString html;
    const QList<ViewListItem*> groupViews = groupsViewList() ? groupsViewList()->selectedViews() : QList<ViewListItem*>();
    if (!i_displayingGroups)
    {
        // 2.
        if (macroViews.isEmpty())
            return MacrosWindowHTML::NoSelection();
        bool oneMacroGroup = false;
        if (groupViews.size() == 1)
            if (const auto group = MacrosWindowGroupRow(groupViews.front()))
                oneMacroGroup = group->isMacroGroup();
        for (ViewListItem* row : macroViews)
        {
            const auto controller = MacrosWindowMacroRow(row);
            const MMacro* macro = controller ? controller->macro() : nullptr;
            if (!macro)
                continue;
            html += MacroSummaries::MacroDisplayHTML(*macro, !oneMacroGroup);
            if (resultingUIDs)
                resultingUIDs->append(macro->GetUID());
        }
        return html;
    }
    // 3.
    for (ViewListItem* row : groupViews)
    {
        const auto controller = MacrosWindowGroupRow(row);
        if (!controller)
            continue;
        QString piece;
        if (controller->isDisabledGroupHolder())
            piece = MacrosWindowHTML::DisplayContentForDisabledGroupHolder();
        else if (const MMacroGroup* group = controller->macroGroup())
            piece = MacroSummaries::GroupDisplayHTML(*group);
        else if (const MMacroSmartGroup* smart = controller->macroSmartGroup())
            piece = MacroSummaries::SmartGroupDisplayHTML(*smart);
        if (piece.isEmpty())
            continue;
        html += piece;
        if (resultingUIDs)
            resultingUIDs->append(controller->uid().value_or(controller->storedUID()));
    }
    return html.isEmpty() ? MacrosWindowHTML::NoSelection() : html;
}

QString MacrosWindowController::duplicateMacroEntrySelectionForMacroViews(const QList<ViewListItem*>& macroViews) const
{
    std::optional<QString> groupUID;
    for (ViewListItem* row : macroViews)
    {
        const auto controller = MacrosWindowMacroRow(row);
        const MMacro* macro = controller ? controller->macro() : nullptr;
        const MMacroGroup* group = macro ? macro->GetOwningGroup() : nullptr;
        if (!group || (groupUID && *groupUID != group->GetUID()))
            return MacroInspectorController::duplicateMacroEntrySelectionForGroupUID(std::nullopt);
        groupUID = group->GetUID();
    }
    return MacroInspectorController::duplicateMacroEntrySelectionForGroupUID(groupUID);
}

QStringList MacrosWindowController::selectedMacros() const
{
    if (!i_displayingGroups)
        return mMacroList->selectedMacroUIDs();
    QStringList uids;
    if (groupsViewList())
        for (const ViewListItem* row : groupsViewList()->selectedViews())
            if (const auto controller = MacrosWindowGroupRow(row); controller && controller->macroGroupEntry())
                uids.append(controller->storedUID());
    return uids;
}

// ---- The selection-state dictionary ----

QVariantMap MacrosWindowController::currentSelectionState() const
{
    QVariantMap state;
    const QVWindow* shown = window();
    QObject* responder = shown ? shown->firstResponder() : nullptr;
    QVariantList groups;
    if (groupsViewList())
        for (ViewListItem* row : groupsViewList()->selectedViews())
            if (const auto controller = MacrosWindowGroupRow(row))
                groups.append(controller->isDisabledGroupHolder() ? MacroGroupViewListItemController::kDisabledGroupHolderUID()
                                                                  : controller->storedUID());
    state.insert(kSelectedMacroGroupUIDsKey, groups);
    if (responder && responder == groupsViewList())
        state.insert(kMacroGroupViewListIsFirstResponderKey, true);
    if (i_displayingGroups)
        state.insert(kDisplayingGroupsKey, true);
    // The filtered-macro holder stands for the macros the search hides; expanding it comes with
    // the macro list's search.
    QVariantList macros;
    if (macrosViewList())
        for (ViewListItem* row : macrosViewList()->selectedViews())
            if (const auto controller = MacrosWindowMacroRow(row); controller && !controller->isFilteredMacroHolder())
                macros.append(controller->storedUID());
    state.insert(kSelectedMacroUIDsKey, macros);
    if (responder && responder == macrosViewList())
        state.insert(kMacrosViewListIsFirstResponderKey, true);
    if (isMacroEditDetail())
    {
        // No rows without the editor's list; the list writes its own when it has one.
        state.insert(QStringLiteral("SelectedActionIndicies"), QVariantList());
        if (i_macroEditDetailController)
            i_macroEditDetailController->saveActionListSelectionStateTo(state);
    }
    if (shown && IsTextResponder(responder))
    {
        auto* real = qobject_cast<QWidget*>(qvr::realFirstResponder(shown));
        if (real && IsTextFieldOrView(real) && i_macroEditDetailScrollView && i_macroEditDetailScrollView->isAncestorOf(real))
            if (const std::optional<QVariantList> path = pathToView(real))
            {
                state.insert(kTextFieldViewPathKey, *path);
                const auto [location, length] = SelectedRange(EditorOf(real));
                state.insert(kTextFieldSelectionRangeKey, RangeString(location, length));
            }
    }
    return state;
}

void MacrosWindowController::restoreSelection(const QVariantMap& state)
{
    QVWindow* shown = window();
    if (!shown || !groupsViewList() || !macrosViewList())
        return;
    // 1.
    mMacroList->setDeferReloadMacros(true);
    shown->makeFirstResponder(nullptr);
    // 2.
    const auto uidsOf = [&state](const QString& key) {
        QStringList uids;
        for (const QVariant& uid : PlistArray(state.value(key)).value_or(QVariantList()))
            if (const std::optional<QString> text = PlistString(uid))
                uids.append(*text);
        return uids;
    };
    const QStringList groupUIDs = uidsOf(kSelectedMacroGroupUIDsKey);
    GroupControllers groups;
    for (auto& controller : groupControllers())
    {
        const QString uid = controller->isDisabledGroupHolder() ? MacroGroupViewListItemController::kDisabledGroupHolderUID()
                                                                : controller->storedUID();
        // Only shown rows: a disabled group hidden now stays hidden.
        const ViewListItem* row = controller->view();
        if (row && !row->isRowHidden() && groupUIDs.contains(uid) &&
            (controller->isDisabledGroupHolder() || controller->macroGroupEntry()))
            groups.push_back(controller);
    }
    setSelectedGroupControllers(groups);
    // 3. The rebuild that the group selection asked for was held back: the macro list lists the
    // restored groups' macros now, once.
    mMacroList->setDeferReloadMacros(false);
    reloadMacros(false);
    // 4.
    QObject* focus = nullptr;
    if (state.contains(kMacroGroupViewListIsFirstResponderKey))
        focus = groupsViewList();
    if (state.contains(kDisplayingGroupsKey))
        i_selectGroup = true;
    // 5.
    const QStringList macroUIDs = uidsOf(kSelectedMacroUIDsKey);
    QList<ViewListItem*> macroRows;
    for (ViewListItem* row : macrosViewList()->visibleSubviews())
        // The saved UIDs first: finding each row's macro costs more, and most rows are not saved.
        if (const auto controller = MacrosWindowMacroRow(row);
            controller && macroUIDs.contains(controller->storedUID()) && controller->macro())
            macroRows.append(row);
    macrosViewList()->setSelectedViews(macroRows);
    if (state.contains(kMacrosViewListIsFirstResponderKey))
        focus = macrosViewList();
    // 6.
    if (focus)
        shown->makeFirstResponder(focus);
    selectionChangedNow();
    if (focus)
        shown->makeFirstResponder(focus);
    // 7.
    if (isMacroEditDetail() && i_macroEditDetailController)
    {
        i_macroEditDetailController->restoreActionListSelectionState(state);
        if (ActionViewListController* actions = i_macroEditDetailController->rootActionViewListController();
            actions && state.contains(QStringLiteral("ActionsViewListIsFirstResponder")))
            focus = actions->actionsViewList();
    }
    // 8.
    if (!focus && state.contains(kTextFieldViewPathKey))
    {
        QWidget* view = viewFromPath(state.value(kTextFieldViewPathKey));
        if (view && IsTextFieldOrView(view))
        {
            const auto [location, length] = RangeFromString(PlistString(state.value(kTextFieldSelectionRangeKey)).value_or(QString()));
            QWidget* editor = EditorOf(view);
            shown->makeFirstResponder(view);
            editor->setFocus(Qt::OtherFocusReason);
            SelectRange(editor, location, length);
        }
    }
}

void MacrosWindowController::saveSelectionState()
{
    // 1.
    if (RyViewAnimation::animationInProgress())
    {
        QPointer<MacrosWindowController> self(this);
        performCoalesced(kSaveStateKey, 0.002, [self] {
            if (self)
                self->saveSelectionState();
        });
        return;
    }
    // 2, 3. A snapshot carries the selection as it was when its file was saved.
    if (MacrosWindowUndo::NeedSaveAllMacros())
        i_deferredSavedSelectionState = currentSelectionState();
    else
        i_savedSelectionState = currentSelectionState();
}

void MacrosWindowController::didDeferredSaveAllMacros()
{
    if (i_deferredSavedSelectionState)
    {
        i_savedSelectionState = *i_deferredSavedSelectionState;
        i_deferredSavedSelectionState.reset();
    }
}

void MacrosWindowController::doClearUnnecessaryState(QObject*)
{
    i_savedSelectionState.clear();
    i_deferredSavedSelectionState.reset();
    MacrosWindowUndo::DebugClearUnnecessaryState();
}

// ---- View paths ----

std::optional<QVariantList> MacrosWindowController::pathToView(QWidget* view) const
{
    const QVWindow* shown = window();
    if (!view || !view->window())
    {
        QVAssertFailed("view.window");
        return std::nullopt;
    }
    if (!shown || view->window() != shown)
    {
        QVAssertFailed("view.window == self.window");
        return std::nullopt;
    }
    QWidget* content = shown->contentView();
    QVariantList path;
    for (QWidget* at = view; at && at != content;)
    {
        qsizetype index = -1;
        QWidget* superview = PathSuperview(at, index);
        if (!superview)
        {
            QVAssertFailed("superview");
            return std::nullopt;
        }
        if (index < 0)
        {
            QVAssertFailed("viewindex != NSNotFound");
            return std::nullopt;
        }
        path.prepend(QString::fromLatin1(at->metaObject()->className()));
        path.prepend(qint64(index));
        at = superview;
        if (at == shown)
            return std::nullopt;
    }
    return path;
}

QWidget* MacrosWindowController::viewFromPath(const QVariant& path) const
{
    const std::optional<QVariantList> pairs = PlistArray(path);
    if (!pairs)
    {
        QVAssertFailed("path");
        return nullptr;
    }
    if (pairs->size() % 2 != 0)
    {
        QVAssertFailed("path.count % 2 == 0");
        return nullptr;
    }
    const QVWindow* shown = window();
    QWidget* at = shown ? shown->contentView() : nullptr;
    for (qsizetype i = 0; at && i < pairs->size(); i += 2)
    {
        const std::optional<qint64> index = PlistInteger(pairs->at(i));
        const std::optional<QString> className = PlistString(pairs->at(i + 1));
        if (!index || !className)
        {
            QVAssertFailed(!index ? "integerValue" : "isEqualToString:");
            return nullptr;
        }
        QWidget* next = nullptr;
        if (auto* scroll = qobject_cast<QVScrollView*>(at))
            next = scroll->documentView();
        else
        {
            const QList<QWidget*> children = at->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            if (*index < 0 || *index >= children.size())
                return nullptr;
            next = children.at(*index);
        }
        if (!next || QString::fromLatin1(next->metaObject()->className()) != *className)
            return nullptr;
        at = next;
    }
    return at;
}

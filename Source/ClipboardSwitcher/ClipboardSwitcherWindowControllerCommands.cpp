// What the switcher does with its rows: paste into the application that was in front before the
// panel, set the clipboard, cut and copy, delete, add, favourite and send.
#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include <QKeyEvent>

#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QuickLookController.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/PasteKeystroke.h"
#include "Views/SendClipboardSheetTable.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::optional<uint64_t> gEventFlagsForTesting;

std::shared_ptr<ClipboardSwitcherViewListItemController> RowFor(ViewListItem* view)
{
    return view ? std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller()) : nullptr;
}

constexpr double kNamedPollDelay = 0.1;
constexpr int kNamedPollTries = 40;

QString NumberedClipboardTitle()
{
    return QVFormat(qvr::localized(QStringLiteral("csNewClipboardTitleFormat")),
                    int(CSClipboardDomain::ClipListSize() + 1));
}
} // namespace

void ClipboardSwitcherWindowController::SetEventFlagsForTesting(std::optional<uint64_t> flags)
{
    gEventFlagsForTesting = flags;
}

Modifiers::Behaviour ClipboardSwitcherWindowController::behaviour() const
{
    const uint64_t flags = gEventFlagsForTesting.value_or(QVEvent::CurrentModifierFlags());
    return Modifiers::EventBehaviour(flags, mHandlingKey, i_closeOnActionButton ? i_closeOnActionButton->state() : 0);
}

void ClipboardSwitcherWindowController::showAgainIfOrderedOut()
{
    if (!mOrderedOut || mClosing || !window())
        return;
    mOrderedOut = false;
    window()->makeKeyAndOrderFront(nullptr);
}

// ---- Paste

void ClipboardSwitcherWindowController::doActionOnViews(const QList<ViewListItem*>& views)
{
    if (!views.isEmpty())
        doPasteClipboardForViews(views, true);
}

void ClipboardSwitcherWindowController::doPasteAction(QObject*)
{
    if (i_clipboardViewList)
        doPasteClipboardForViews(i_clipboardViewList->selectedViews(), false);
}

void ClipboardSwitcherWindowController::doPasteClipboardForViews(const QList<ViewListItem*>& views, bool canJustSet)
{
    if (views.isEmpty())
        return;
    const Modifiers::Behaviour held = behaviour();
    const bool justset = held.option && canJustSet;
    pasteClipboardForViews(views, held.shiftOnly, held.shiftControl, justset ? false : held.toggled, justset);
}

void ClipboardSwitcherWindowController::pasteClipboardForViews(const QList<ViewListItem*>& views, bool plain,
                                                               bool image, bool close, bool justset)
{
    const bool hide = close && !justset;
    if (hide && window())
    {
        // Gone before anything is pasted, so that the paste reaches the application behind.
        mOrderedOut = true;
        window()->orderOut(nullptr);
    }
    if (views.isEmpty())
    {
        if (hide)
            closeWindow();
        return;
    }
    if (views.size() == 1)
    {
        if (!pasteClipboardForView(views.front(), plain, image, close, justset) && hide)
            showAgainIfOrderedOut();
        return;
    }
    const bool placed = mergeViewsToClipboard(views, plain, image);
    if (placed && !justset)
        simulateEditKey(u'v');
    if (hide)
    {
        if (placed)
            closeWindow();
        else
            showAgainIfOrderedOut();
    }
}

bool ClipboardSwitcherWindowController::pasteClipboardForView(ViewListItem* view, bool plain, bool image, bool close,
                                                              bool justset)
{
    if (!view || view->superview() != i_clipboardViewList.data())
    {
        QVAssertText(false, "view.superview == i_clipboardViewList");
        return false;
    }
    const auto row = RowFor(view);
    const std::shared_ptr<XClipboardDataSet> clip = row ? row->xclipboardDataSet() : nullptr;
    if (!clip)
    {
        // A row whose clipboard left the history is never pasted.
        QVAssertText(false, "clip");
        return false;
    }
    if (plain)
    {
        const std::optional<QString> text = clip->PlainText();
        if (!text)
            return false;
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*text), false);
    }
    else if (image)
    {
        const std::optional<QVImage> picture = clip->ImageOrAttributedStringImage();
        if (!picture)
            return false;
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*picture), false);
    }
    else
        XClipboardHistory::PlaceInClipboard(clip, false);
    if (!justset)
    {
        simulateEditKey(u'v');
        if (close)
            closeWindow();
    }
    return true;
}

bool ClipboardSwitcherWindowController::mergeViewsToClipboard(const QList<ViewListItem*>& views, bool plain,
                                                              bool image)
{
    std::vector<std::shared_ptr<XClipboardDataSet>> sets;
    for (ViewListItem* view : views)
    {
        const auto row = RowFor(view);
        if (const auto clip = row ? row->xclipboardDataSet() : nullptr)
            sets.push_back(clip);
        else
            QVAssertText(false, "clip");
    }
    return XClipboardHistory::MergeClipboardsToSystemClipboard(sets, plain, image,
                                                              QVPreferences::MultipleClipboardSeparator());
}

void ClipboardSwitcherWindowController::simulateEditKey(char16_t character)
{
    // The keystroke goes to the application that was in front before the panel, never to it.
    if (window())
        EngineWindowHandling::RemoveAndResetFrontWindow(EngineWindowEntry(window()));
    PasteKeystroke::SimulateCommandKeyOnceTheFrontIsBack(i_executionGroup, character);
}

void ClipboardSwitcherWindowController::doPasteKeyAction(QObject* sender)
{
    auto* button = qobject_cast<QVButton*>(sender);
    if (!button)
    {
        QVAssertText(false, "[sender isKindOfClass:[NSButton class]]");
        return;
    }
    const uint64_t mask = uint64_t(button->keyEquivalentModifierMask());
    const bool option = mask & kCocoaOption;
    const bool close = option ? false : (i_closeOnActionButton && i_closeOnActionButton->state() != 0);
    bool number = false;
    const int which = button->title().toInt(&number);
    const QList<ViewListItem*> views = i_clipboardViewList ? i_clipboardViewList->visibleSubviews() : QList<ViewListItem*>();
    if (!number || which < 0 || which > 9)
    {
        QVAssertText(false, "0 <= which and which <= 9");
        return;
    }
    if (which >= views.size())
    {
        QVAssertText(false, "which < (int)views.count");
        return;
    }
    pasteClipboardForViews({views[which]}, bool(mask & (kCocoaShift | kCocoaControl)), false,
                           close, option);
}

bool ClipboardSwitcherWindowController::commandKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key < Qt::Key_A || key > Qt::Key_Z)
        return false;
    // Command is Ctrl here, Option Alt, Control the Super key.
    uint64_t flags = 0;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= kCocoaCommand;
    if (event.modifiers() & Qt::AltModifier)
        flags |= kCocoaOption;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= kCocoaShift;
    if (event.modifiers() & Qt::MetaModifier)
        flags |= kCocoaControl;
    return commandKey(QString(QChar(u'a' + (key - Qt::Key_A))), flags);
}

bool ClipboardSwitcherWindowController::commandKey(const QString& character, uint64_t flags)
{
    QVWindow* shown = window();
    const uint64_t mask = flags & (kCocoaCommand | kCocoaOption | kCocoaShift | kCocoaControl);
    if (!shown || !(mask & kCocoaCommand) || character.size() != 1)
        return false;
    const QString key = character.toLower();
    // The buttons of the commands that have no place in the button bar lie out of sight, shown.
    for (QVButton* button : shown->findChildren<QVButton*>())
    {
        if (!button->isVisibleTo(shown) || !button->isEnabled() || button->keyEquivalent() != key ||
            uint64_t(button->keyEquivalentModifierMask()) != mask)
            continue;
        const KeyScope scope(mHandlingKey);
        button->performClick(nullptr);
        return true;
    }
    return false;
}

bool ClipboardSwitcherWindowController::pasteKey(const QKeyEvent& event)
{
    if (!(event.modifiers() & Qt::ControlModifier))
        return false;
    const int key = event.key();
    if (key < Qt::Key_0 || key > Qt::Key_9)
    {
        // Shift changes what a digit key types; the key code still names the digit.
        const quint32 code = event.nativeVirtualKey();
        if (code < '0' || code > '9')
            return false;
    }
    const QString digit = (key >= Qt::Key_0 && key <= Qt::Key_9) ? QString(QChar(u'0' + (key - Qt::Key_0)))
                                                                 : QString(QChar(char16_t(event.nativeVirtualKey())));
    uint64_t flags = kCocoaCommand;
    if (event.modifiers() & Qt::AltModifier)
        flags |= kCocoaOption;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= kCocoaShift;
    if (event.modifiers() & Qt::MetaModifier)
        flags |= kCocoaControl;
    return pasteKey(digit, flags);
}

bool ClipboardSwitcherWindowController::pasteKey(const QString& digit, uint64_t flags)
{
    const uint64_t mask = flags & (kCocoaCommand | kCocoaOption | kCocoaShift | kCocoaControl);
    if (!i_hiddenButtonsView || !(mask & kCocoaCommand) || digit.size() != 1 || !digit.at(0).isDigit())
        return false;
    for (QVButton* button : i_hiddenButtonsView->findChildren<QVButton*>())
        if (button != i_commandKeyButton.data() && button->keyEquivalent() == digit &&
            uint64_t(button->keyEquivalentModifierMask()) == mask)
        {
            doPasteKeyAction(button);
            return true;
        }
    return false;
}

// ---- Cut and copy

void ClipboardSwitcherWindowController::doCutAction(QObject*)
{
    if (i_clipboardViewList)
        handleCutCopyAction(u'x', i_clipboardViewList->selectedViews(), false);
}

void ClipboardSwitcherWindowController::doCopyAction(QObject*)
{
    if (i_clipboardViewList)
        handleCutCopyAction(u'c', i_clipboardViewList->selectedViews(), true);
}

void ClipboardSwitcherWindowController::doCopyKeyAction(QObject*)
{
    if (i_clipboardViewList)
        handleCutCopyAction(u'c', i_clipboardViewList->selectedViews(), false);
}

void ClipboardSwitcherWindowController::handleCutCopyAction(char16_t action, const QList<ViewListItem*>& views,
                                                            bool forceButton)
{
    const Modifiers::Behaviour held = behaviour();
    const bool close = held.toggled;
    ViewListItem* top = i_clipboardViewList ? i_clipboardViewList->firstViewAllowingHidden(false) : nullptr;
    const bool merge = action == u'c' && !forceButton &&
                       (views.size() >= 2 || (views.size() == 1 && i_displayingHistory &&
                                              (views.front() != top || held.shiftOnly || held.shiftControl)));
    if (merge)
    {
        if (close && window())
        {
            mOrderedOut = true;
            window()->orderOut(nullptr);
        }
        const bool placed = mergeViewsToClipboard(views, held.shiftOnly, held.shiftControl);
        if (close)
        {
            if (placed)
                closeWindow();
            else
                showAgainIfOrderedOut();
            return;
        }
        if (!i_displayingHistory)
            ToggleWithHistory(true, i_executionGroup);
        return;
    }
    if (i_displayingHistory)
        historyCutCopyAction(action);
    else
        namedCutCopyAction(action, views);
}

void ClipboardSwitcherWindowController::historyCutCopyAction(char16_t action)
{
    simulateEditKey(action);
    if (i_closeOnActionButton && i_closeOnActionButton->state() != 0)
        closeWindow();
}

void ClipboardSwitcherWindowController::namedCutCopyAction(char16_t action, const QList<ViewListItem*>& views)
{
    if (i_displayingHistory)
    {
        QVAssertText(false, "!self.displayingHistory");
        return;
    }
    if (views.size() >= 2)
        return;
    ViewListItem* target = views.isEmpty() ? nullptr : views.front();
    simulateEditKey(action);
    const bool close = behaviour().toggled;
    if (close && window())
    {
        mOrderedOut = true;
        window()->orderOut(nullptr);
    }
    const int64_t seed = XClipboardHistory::ClipboardSeed();
    QPointer<ViewListItem> guarded(target);
    QPointer<ClipboardSwitcherWindowController> self(this);
    Platform::Clock::Get().After(kNamedPollDelay, [self, close, seed, guarded, target] {
        if (self)
            self->namedPoll(close, seed, kNamedPollTries, guarded, target != nullptr);
    });
}

void ClipboardSwitcherWindowController::namedPoll(bool close, int64_t seed, int tries, QPointer<ViewListItem> target,
                                                  bool hadTarget)
{
    if (i_displayingHistory || mClosing)
        return;
    // The poll ends with its row.
    if (hadTarget && (!target || target->superview() != i_clipboardViewList.data()))
        return;
    XClipboardHistory::Sync();
    const std::shared_ptr<XClipboardDataSet> top = XClipboardHistory::Get(0);
    if (top && XClipboardHistory::ClipboardSeed() != seed)
    {
        const auto row = hadTarget ? RowFor(target) : nullptr;
        const auto named = row ? row->csclipboardDataSet() : nullptr;
        if (named && CSClipboardDomain::GetClipDataSetIndex(named) != -1)
        {
            named->SetClipboardDataSet(top);
            CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
        }
        else
        {
            i_reloadSelectLast = true;
            const QString title = top->GetDefaultTitle().value_or(NumberedClipboardTitle());
            CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(title, top, QString()),
                                                 QStringLiteral("EngineAction"));
        }
        if (close)
            closeWindow();
        return;
    }
    if (tries <= 0)
    {
        showAgainIfOrderedOut();
        return;
    }
    QPointer<ClipboardSwitcherWindowController> self(this);
    Platform::Clock::Get().After(kNamedPollDelay, [self, close, seed, tries, target, hadTarget] {
        if (self)
            self->namedPoll(close, seed, tries - 1, target, hadTarget);
    });
}

// ---- Delete, add, favourite, send

void ClipboardSwitcherWindowController::doDeleteAction(QObject*)
{
    if (i_clipboardViewList)
        handleDeleteClipboardForViews(i_clipboardViewList->selectedViews());
}

void ClipboardSwitcherWindowController::handleDeleteClipboardForViews(const QList<ViewListItem*>& views)
{
    if (i_displayingHistory)
    {
        XClipboardHistory::CoalesceNotifications();
        bool first = true;
        for (ViewListItem* view : views)
        {
            const auto row = RowFor(view);
            const auto clip = row ? row->xclipboardDataSet() : nullptr;
            if (row)
                row->clearClipboardDataSet();
            if (!clip)
                continue;
            if (std::exchange(first, false))
                i_selectClipboardIndex = XClipboardHistory::IndexOfClip(clip);
            XClipboardHistory::Delete(clip);
        }
        XClipboardHistory::ReleaseNotifications();
        return;
    }
    for (ViewListItem* view : views)
    {
        const auto row = RowFor(view);
        const auto named = row ? row->csclipboardDataSet() : nullptr;
        const long index = named ? CSClipboardDomain::GetClipDataSetIndex(named) : -1;
        if (index == -1)
            continue;
        row->clearClipboardDataSet();
        CSClipboardDomain::DeleteClipDataSetAt(index);
        CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    }
}

void ClipboardSwitcherWindowController::doAddAction(QObject*)
{
    if (i_displayingHistory)
    {
        QVAssertText(false, "!self.displayingHistory");
        return;
    }
    i_reloadSelectLast = true;
    const std::shared_ptr<XClipboardDataSet> top = XClipboardHistory::Get(0);
    const std::shared_ptr<CSClipboardDataSet> clip =
        top ? CSClipboardDataSet::MakeShared(top->GetDefaultTitle().value_or(NumberedClipboardTitle()), top, QString())
            : CSClipboardDataSet::MakeShared(NumberedClipboardTitle(), QString());
    CSClipboardDomain::InsertClipDataSet(clip, QStringLiteral("EngineAction"));
}

void ClipboardSwitcherWindowController::doFavoriteAction(QObject*)
{
    const uint64_t flags = gEventFlagsForTesting.value_or(QVEvent::CurrentModifierFlags());
    if (i_clipboardViewList && !i_clipboardViewList->selectedViews().isEmpty() &&
        !Modifiers::CocoaModifiersMeanEdit(flags))
        handleFavoriteForViews(i_clipboardViewList->selectedViews());
    else
        doFavoritesOnly(nullptr);
}

void ClipboardSwitcherWindowController::handleFavoriteForViews(const QList<ViewListItem*>& views)
{
    if (!i_displayingHistory)
    {
        QVAssertText(false, "self.displayingHistory");
        return;
    }
    if (views.isEmpty())
        return;
    const auto first = RowFor(views.front());
    const bool favourite = !(first && first->favorite());
    for (ViewListItem* view : views)
        if (const auto row = RowFor(view); row && row->xclipboardDataSet())
        {
            XClipboardHistory::SetFavorite(row->xclipboardDataSet(), favourite);
            row->setFavorite(favourite);
        }
}

void ClipboardSwitcherWindowController::doSendAction(QObject*)
{
    if (i_clipboardViewList)
        handleSendForViews(i_clipboardViewList->selectedViews());
}

void ClipboardSwitcherWindowController::handleSendForViews(const QList<ViewListItem*>& views)
{
    if (!i_displayingHistory)
    {
        QVAssertText(false, "self.displayingHistory");
        return;
    }
    historySendForViews(views);
}

void ClipboardSwitcherWindowController::historySendForViews(const QList<ViewListItem*>& views)
{
    CloseSendClipboardController();
    // Only the destinations that hold for every clipboard are marked.
    std::set<QString> sending;
    std::set<QString> sent;
    bool first = true;
    const auto keepCommon = [](std::set<QString>& common, const std::set<QString>& marks) {
        std::set<QString> both;
        std::set_intersection(common.begin(), common.end(), marks.begin(), marks.end(),
                              std::inserter(both, both.begin()));
        common = std::move(both);
    };
    for (ViewListItem* view : views)
    {
        const auto row = RowFor(view);
        const std::shared_ptr<XClipboardDataSet> set = row ? row->xclipboardDataSet() : nullptr;
        if (!set)
            continue;
        const std::set<QString> isSending = XClipboardHistory::IsSending(set).value_or(std::set<QString>());
        const std::set<QString> isSent = XClipboardHistory::IsSent(set).value_or(std::set<QString>());
        if (std::exchange(first, false))
        {
            sending = isSending;
            sent = isSent;
            continue;
        }
        keepCommon(sending, isSending);
        keepCommon(sent, isSent);
    }
    const auto toQSet = [](const std::set<QString>& names) { return QSet<QString>(names.begin(), names.end()); };
    i_sendClipboardSheet = SendClipboardSheet::newControllerWithDelegate(this, toQSet(sending), toQSet(sent));
    if (i_sendClipboardSheet && window())
        i_sendClipboardSheet->beginSheet(window());
}

void ClipboardSwitcherWindowController::sendClipboardSheetSend(const QString& name)
{
    if (!i_displayingHistory)
    {
        QVAssertText(false, "self.displayingHistory");
        return;
    }
    if (i_clipboardViewList)
        for (ViewListItem* view : i_clipboardViewList->selectedViews())
            if (const auto row = RowFor(view); row && row->xclipboardDataSet())
                XClipboardHistory::Send(row->xclipboardDataSet(), name);
    SendClipboardSheetTable::Send(name);
}

void ClipboardSwitcherWindowController::sendClipboardSheetDidClose()
{
    i_sendClipboardSheet = nullptr;
}

void ClipboardSwitcherWindowController::CloseSendClipboardController()
{
    if (QPointer<SendClipboardSheet> sheet = std::exchange(i_sendClipboardSheet, nullptr))
        sheet->cancel(nullptr);
}

std::shared_ptr<ClipboardSwitcherViewListItemController> ClipboardSwitcherWindowController::singleSelectedViewController() const
{
    if (!i_clipboardViewList)
        return nullptr;
    const QList<ViewListItem*> selected = i_clipboardViewList->selectedViews();
    if (selected.size() != 1)
        return nullptr;
    return std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(selected.front()->controller());
}

void ClipboardSwitcherWindowController::doQuickLookAction(QObject*)
{
    if (QuickLookController* open = QuickLookController::controller())
    {
        open->closeWindow();
        return;
    }
    if (QuickLookController* quickLook = QuickLookController::controllerCreating())
    {
        setQuickLookFromSelection(quickLook);
        quickLook->show();
    }
}

void ClipboardSwitcherWindowController::setQuickLookFromSelection()
{
    if (QuickLookController* open = QuickLookController::controller())
        setQuickLookFromSelection(open);
}

void ClipboardSwitcherWindowController::setQuickLookFromSelection(QuickLookController* quickLook)
{
    if (!quickLook)
        return;
    const qsizetype selected = i_clipboardViewList ? i_clipboardViewList->selectedViews().size() : 0;
    if (selected == 0)
        quickLook->setNothing();
    else if (selected == 1)
    {
        const auto row = singleSelectedViewController();
        quickLook->setContents(row ? row->xclipboardDataSet() : nullptr);
    }
    else
        quickLook->setMultiple();
}

// The action menu of a clipboard switcher row: built when it opens, emptied when it closes, its
// commands handed to the switcher for the rows it was opened on.
#include <algorithm>

#include <QTextBoundaryFinder>

#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Macros/MMacro.h"
#include "Macros/MacroMarks.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TClipboardFilterTriggerManager.h"
#include "Triggers/TMenuBarListEntry.h"
#include "Triggers/TTriggerOwner.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// How long the rows of a closed menu stay known: its chosen item's action runs after it closed.
constexpr double kMenuRowsLife = 1.0;
// A chosen filter macro runs shortly after, so that the menu and the switcher settle first.
constexpr double kTriggerItemDelay = 0.001;

using RowList = std::vector<std::weak_ptr<ClipboardSwitcherViewListItemController>>;

const QString& FavoriteTitle()
{
    static const QString title = [] {
        const std::optional<QString> stored = QVPreferences::Get(QVPreferences::kFavoritesDisplayNameID);
        const QString name = stored && !stored->isEmpty() ? *stored : qvr::localized(QStringLiteral("MWFavoritesActions"));
        return qvr::stringByRemovingSuffix(name, QStringLiteral("s"));
    }();
    return title;
}

bool IsMenuTitleItem(const QAction* action)
{
    return action && action->property("qvr_isCSVLICtitleItem").toBool();
}

void EmptyMenu(QVMenu* menu)
{
    for (QAction* action : menu->actions())
        if (!IsMenuTitleItem(action))
        {
            menu->removeAction(action);
            if (QMenu* submenu = action->menu())
                submenu->deleteLater();
            action->deleteLater();
        }
}

QVMenuItem* AddCommand(QVMenu* menu, const char* key, const QByteArray& action, QObject* target)
{
    QVMenuItem* item = menu->addItemWithTitle(qvr::localized(QString::fromLatin1(key)), action);
    item->setTarget(target);
    return item;
}
} // namespace

QString ClipboardSwitcherViewListItemController::SeparatorTitle(const QString& separator)
{
    if (separator.isEmpty())
        return qvr::localized(QStringLiteral("ClipboardSwitcherSeparatorEmpty"));
    QString title;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, separator);
    qsizetype start = 0;
    while (start < separator.size())
    {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = separator.size();
        const QString character = separator.mid(start, end - start);
        if (character.size() == 1)
        {
            const char16_t unit = character.at(0).unicode();
            const QString key = QVFormat("ClipboardSwitcherSeparator%d", int(unit));
            const QString named = qvr::localized(key);
            if (named != key)
                title += QVFormat(" %@ ", named);
            else if (unit < 32)
                title += QVFormat(" ^%c ", int(unit + 64));
            else
                title += character;
        }
        else
            title += character;
        start = end;
    }
    return title.trimmed();
}

QVMenu* ClipboardSwitcherViewListItemController::contextualMenu()
{
    if (!mContextualMenu)
    {
        mContextualMenu = new QVMenu();
        mContextualMenu->setDelegate(this);
    }
    return mContextualMenu;
}

void ClipboardSwitcherViewListItemController::menuNeedsUpdate(QVMenu* menu)
{
    if (!mContextualMenu || menu != mContextualMenu)
        return;
    auto rows = std::make_shared<RowList>();
    if (const std::shared_ptr<ClipboardSwitcherRowOwner> switcher = owner())
        for (const std::shared_ptr<ViewListItemProtocol>& controller : switcher->controllersForContextualMenuForItem(this))
            if (auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(controller))
                rows->push_back(row);
    i_menuControllers = rows;
    updateActionMenu(menu);
}

void ClipboardSwitcherViewListItemController::actionGearMenuPopupButtonWillPopUp()
{
    if (!i_actionPopupButton)
        return;
    i_menuControllers = std::make_shared<RowList>(RowList{weak_from_this()});
    updateActionMenu(i_actionPopupButton->menu());
}

void ClipboardSwitcherViewListItemController::menuDidClose(QVMenu* menu)
{
    if ((!mContextualMenu || menu != mContextualMenu) && (!i_actionPopupButton || menu != i_actionPopupButton->menu()))
        return;
    // The list that was current goes later; a menu opened meanwhile has its own.
    std::weak_ptr<RowList> closing = i_menuControllers;
    Platform::Clock::Get().After(kMenuRowsLife, [closing] {
        if (const std::shared_ptr<RowList> rows = closing.lock())
            rows->clear();
    });
    EmptyMenu(menu);
}

bool ClipboardSwitcherViewListItemController::everyRowHasText() const
{
    if (!i_menuControllers)
        return false;
    for (const auto& weak : *i_menuControllers)
    {
        const std::shared_ptr<ClipboardSwitcherViewListItemController> row = weak.lock();
        if (!row)
            return false;
        const std::shared_ptr<XClipboardDataSet> contents = row->xclipboardDataSet();
        if (!contents)
            return false;
        const int kind = row->i_display.clipboardDataKind();
        if (kind == 0 || kind == 1)
            continue;
        if (kind == 2 && contents->PlainText().has_value())
            continue;
        return false;
    }
    return true;
}

void ClipboardSwitcherViewListItemController::updateActionMenu(QVMenu* menu)
{
    menu->setAutoenablesItems(false);
    EmptyMenu(menu);
    const bool oneRow = i_menuControllers && i_menuControllers->size() == 1;
    const bool text = everyRowHasText();
    if (!i_displayingHistory && oneRow)
    {
        AddCommand(menu, "ClipboardSwitcherMenuCutTo", "doMenuCutTo:", this);
        AddCommand(menu, "ClipboardSwitcherMenuCopyTo", "doMenuCopyTo:", this);
    }
    AddCommand(menu, "ClipboardSwitcherMenuPaste", "doMenuPaste:", this);
    if (text)
        AddCommand(menu, "ClipboardSwitcherMenuPastePlain", "doMenuPastePlain:", this);
    AddCommand(menu, "ClipboardSwitcherMenuPasteImage", "doMenuPasteImage:", this);
    AddCommand(menu, "ClipboardSwitcherMenuSetClipboardTo", "doMenuSetClipboardTo:", this);
    if (text)
        AddCommand(menu, "ClipboardSwitcherMenuSetClipboardToPlain", "doMenuSetClipboardToPlain:", this);
    AddCommand(menu, "ClipboardSwitcherMenuSetClipboardToImage", "doMenuSetClipboardToImage:", this);
    menu->addItem(QVMenuItem::separatorItem(menu));

    std::vector<std::unique_ptr<TMenuBarListEntry>> filters;
    if (TClipboardFilterTriggerManager* manager = TClipboardFilterTriggerManager::GetManager())
        manager->GetTMenuBarList(filters);
    if (!filters.empty())
    {
        std::stable_sort(filters.begin(), filters.end(), [](const auto& a, const auto& b) {
            return TMenuBarListEntry::CompareAlphabetically(*a, *b) < 0;
        });
        for (const std::unique_ptr<TMenuBarListEntry>& entry : filters)
        {
            const QString title = qvr::stringWithoutSortingCharacters(entry->GetName());
            if (title == QStringLiteral("-") && entry->GetName() != QStringLiteral("-"))
            {
                menu->addItem(QVMenuItem::separatorItem(menu));
                continue;
            }
            auto* item = new QVMenuItem(title, "doTriggerItem:", QString(), menu);
            item->setTarget(this);
            item->setKeyEquivalentModifierMask(entry->GetKeyEquivalentModifiers());
            item->setKeyEquivalent(entry->GetKeyEquivalent());
            item->setTag(entry->GetSerialNumber());
            if (MacroMarks::GetMarked(entry->GetMacroUID()))
                item->setState(QVMenuItem::OnState);
            menu->addItem(item);
        }
        menu->addItem(QVMenuItem::separatorItem(menu));
    }

    QVMenuItem* separators =
        menu->addItemWithTitle(qvr::localized(QStringLiteral("ClipboardSwitcherMenuSeparator")), QByteArray());
    auto* submenu = new QVMenu(QString(), menu);
    submenu->setAutoenablesItems(false);
    const QString current = QVPreferences::MultipleClipboardSeparator();
    QStringList choices{QString(), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\n"),
                        QStringLiteral("\n\n")};
    if (!choices.contains(current))
        choices << current;
    for (const QString& choice : choices)
    {
        QVMenuItem* item = submenu->addItemWithTitle(SeparatorTitle(choice), "doMenuSeparator:");
        item->setTarget(this);
        item->setRepresentedObject(choice);
        if (choice == current)
            item->setState(QVMenuItem::OnState);
    }
    separators->setSubmenu(submenu);

    if (i_displayingHistory)
    {
        QVMenuItem* favorite = menu->addItemWithTitle(FavoriteTitle(), "doMenuFavorite:", QStringLiteral("l"));
        favorite->setTarget(this);
        favorite->setKeyEquivalentModifierMask(kCocoaCommand | kCocoaOption);
        size_t favorites = 0;
        size_t counted = 0;
        if (i_menuControllers)
            for (const auto& weak : *i_menuControllers)
                if (const auto row = weak.lock())
                {
                    ++counted;
                    favorites += row->favorite() ? 1 : 0;
                }
        favorite->setState(counted > 0 && favorites == counted ? QVMenuItem::OnState
                           : favorites > 0                      ? QVMenuItem::MixedState
                                                                : QVMenuItem::OffState);
        QVMenuItem* send = AddCommand(menu, "ClipboardSwitcherMenuSend", "doMenuSend:", this);
        send->setKeyEquivalentModifierMask(kCocoaCommand | kCocoaOption);
        send->setKeyEquivalent(QStringLiteral("s"));
    }
    if (!i_displayingHistory && oneRow)
        AddCommand(menu, "ClipboardSwitcherMenuRename", "doMenuRename:", this);
    menu->addItem(QVMenuItem::separatorItem(menu));
    AddCommand(menu, "ClipboardSwitcherMenuDelete", "doMenuDelete:", this);
    menu->addItem(QVMenuItem::separatorItem(menu));
}

ViewListControllers ClipboardSwitcherViewListItemController::contextualMenuActionControllers() const
{
    ViewListControllers result;
    QVAssertText(i_menuControllers, "i_menuControllers");
    if (!i_menuControllers)
        return result;
    for (const auto& weak : *i_menuControllers)
    {
        const std::shared_ptr<ClipboardSwitcherViewListItemController> row = weak.lock();
        if (!row)
        {
            QVAssertFailed("controller");
            QVAssertFailed("controller.xclipboardDataSet");
            QVAssertFailed("false");
            continue;
        }
        if (!row->xclipboardDataSet())
        {
            QVAssertFailed("controller.xclipboardDataSet");
            QVAssertFailed("false");
            continue;
        }
        result.push_back(row);
    }
    return result;
}

void ClipboardSwitcherViewListItemController::performContextualMenuWithBlock(
    const std::function<void(ClipboardSwitcherViewListItemController&)>& block) const
{
    QVAssertText(i_menuControllers, "i_menuControllers");
    for (const std::shared_ptr<ViewListItemProtocol>& controller : contextualMenuActionControllers())
        block(static_cast<ClipboardSwitcherViewListItemController&>(*controller));
}

QList<ViewListItem*> ClipboardSwitcherViewListItemController::menuViews() const
{
    return qvr::qvr_arrayByMapingControllersToViews(contextualMenuActionControllers());
}

void ClipboardSwitcherViewListItemController::doMenuCutTo(QObject*)
{
    const QList<ViewListItem*> views = menuViews();
    QVAssertText(views.size() == 1, "views.count == 1");
    if (views.size() != 1)
        return;
    if (const auto switcher = owner())
        switcher->handleCutCopyAction(u'x', views, true);
}

void ClipboardSwitcherViewListItemController::doMenuCopyTo(QObject*)
{
    const QList<ViewListItem*> views = menuViews();
    QVAssertText(views.size() == 1, "views.count == 1");
    if (views.size() != 1)
        return;
    if (const auto switcher = owner())
        switcher->handleCutCopyAction(u'c', views, true);
}

void ClipboardSwitcherViewListItemController::doMenuSetClipboardAndPaste(bool paste, bool plain, bool image)
{
    const ViewListControllers controllers = contextualMenuActionControllers();
    const QList<ViewListItem*> views = qvr::qvr_arrayByMapingControllersToViews(controllers);
    QVAssertText(views.size() >= 1, "views.count >= 1");
    QVAssertText(size_t(views.size()) == controllers.size(), "controllers.count == views.count");
    if (views.isEmpty())
        return;
    if (const auto switcher = owner())
        switcher->pasteClipboardForViews(views, plain, image, false, !paste);
}

void ClipboardSwitcherViewListItemController::doMenuPaste(QObject*) { doMenuSetClipboardAndPaste(true, false, false); }
void ClipboardSwitcherViewListItemController::doMenuPastePlain(QObject*) { doMenuSetClipboardAndPaste(true, true, false); }
void ClipboardSwitcherViewListItemController::doMenuPasteImage(QObject*) { doMenuSetClipboardAndPaste(true, false, true); }
void ClipboardSwitcherViewListItemController::doMenuSetClipboardTo(QObject*)
{
    doMenuSetClipboardAndPaste(false, false, false);
}
void ClipboardSwitcherViewListItemController::doMenuSetClipboardToPlain(QObject*)
{
    doMenuSetClipboardAndPaste(false, true, false);
}
void ClipboardSwitcherViewListItemController::doMenuSetClipboardToImage(QObject*)
{
    doMenuSetClipboardAndPaste(false, false, true);
}

#define QV_VIEWS_COMMAND(Command, Handler)                                                                             \
    void ClipboardSwitcherViewListItemController::Command(QObject*)                                                    \
    {                                                                                                                  \
        const QList<ViewListItem*> views = menuViews();                                                                \
        QVAssertText(views.size() >= 1, "views.count >= 1");                                                           \
        if (views.isEmpty())                                                                                           \
            return;                                                                                                    \
        if (const auto switcher = owner())                                                                             \
            switcher->Handler(views);                                                                                  \
    }
QV_VIEWS_COMMAND(doMenuFavorite, handleFavoriteForViews)
QV_VIEWS_COMMAND(doMenuSend, handleSendForViews)
QV_VIEWS_COMMAND(doMenuDelete, handleDeleteClipboardForViews)
#undef QV_VIEWS_COMMAND

void ClipboardSwitcherViewListItemController::doMenuRename(QObject*)
{
    const ViewListControllers controllers = contextualMenuActionControllers();
    QVAssertText(controllers.size() == 1, "controllers.count == 1");
    if (controllers.size() != 1)
        return;
    static_cast<ClipboardSwitcherViewListItemController&>(*controllers.front()).doRename();
}

void ClipboardSwitcherViewListItemController::doMenuSeparator(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    QVPreferences::Set(QVPreferences::kMultipleClipboardSeparatorID, item->representedObject().toString());
}

void ClipboardSwitcherViewListItemController::doTriggerItem(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    TriggerItem(uint32_t(item->tag()), QVEvent::CurrentModifierFlags());
}

void ClipboardSwitcherViewListItemController::TriggerItem(uint32_t serialNumber, uint64_t modifierFlags)
{
    const uint64_t flags = Modifiers::CarbonToCocoa(
        Modifiers::CocoaToCarbon(modifierFlags, ModifiersWithoutAlpha, ModifiersWithoutExtras), ModifiersWithoutAlpha,
        ModifiersWithoutExtras);
    const bool edit = Modifiers::CocoaModifiersMeanEdit(flags);
    const QString value = triggerValue().value_or(QString());
    Platform::Clock::Get().After(kTriggerItemDelay, [serialNumber, edit, value] {
        TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(serialNumber);
        QVAssertText(trigger, "pTrigger");
        if (!trigger)
            return;
        if (!edit)
        {
            trigger->DoTriggerFire(value);
            return;
        }
        MMacro* macro = trigger->GetMacro() ? trigger->GetMacro()->GetAsMacro() : nullptr;
        QVAssertText(macro, "macro");
        if (macro)
            macro->Edit(0);
    });
}

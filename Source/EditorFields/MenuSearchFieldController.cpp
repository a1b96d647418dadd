#include "EditorFields/MenuSearchFieldController.h"

#include <algorithm>

#include <QHBoxLayout>

#include "EditorFields/MacroSelectionSearchField.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Text/QVLocalizedContainment.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kControllerKey = QStringLiteral("MenuSearchFieldController");

// Whether an item read from the menu is already what a rebuild would make of its record, so
// it can stand for the record itself: of the rebuilt items' class, with their target, and none
// of what a rebuilt item leaves out.
bool IsAsRebuilt(const QVMenuItem* item, const QMetaObject* itemClass, const QObject* target)
{
    return item->metaObject() == itemClass && item->target() == target && item->tag() == 0 &&
           item->indentationLevel() == 0 && !item->isSeparator() && !item->isCheckable() &&
           item->keyEquivalent().isEmpty() && !item->onStateImage() && !item->offStateImage() &&
           !item->mixedStateImage() && !item->hasSubmenu() && item->shortcut().isEmpty() && item->icon().isNull() &&
           item->font().resolveMask() == 0 && !item->data().isValid();
}
} // namespace

MenuSearchFieldController::MenuSearchFieldController(QVMenu* menu) : QWidgetAction(menu), mMenu(menu)
{
    setObjectName(kControllerKey);
}

MenuSearchFieldController* MenuSearchFieldController::attachToMenu(QVMenu* menu)
{
    return attachToMenu(menu, 0, {});
}

MenuSearchFieldController* MenuSearchFieldController::attachToMenu(QVMenu* menu, int32_t saveCount)
{
    return attachToMenu(menu, saveCount, {});
}

MenuSearchFieldController* MenuSearchFieldController::attachToMenu(QVMenu* menu, int32_t saveCount,
                                                                   MatchRule matchWith)
{
    if (!menu)
        return nullptr;
    if (MenuSearchFieldController* previous = ForMenu(menu))
    {
        previous->ReleaseKeptItems();
        menu->removeAction(previous);
        previous->setObjectName(QString());
        previous->deleteLater();
    }
    auto* controller = new MenuSearchFieldController(menu);
    controller->Attach(saveCount, std::move(matchWith));
    return controller;
}

MenuSearchFieldController* MenuSearchFieldController::ForMenu(const QVMenu* menu)
{
    return menu ? menu->findChild<MenuSearchFieldController*>(kControllerKey, Qt::FindDirectChildrenOnly) : nullptr;
}

void MenuSearchFieldController::Attach(int32_t saveCount, MatchRule matchWith)
{
    mMatchWith = std::move(matchWith);
    mNeedsRead = true;
    mSaveCount = std::max<int32_t>(saveCount, 0);
    const QList<QAction*> all = mMenu->actions();
    for (qsizetype i = all.size() - 1; i >= mSaveCount; --i)
    {
        mMenu->removeAction(all[i]);
        if (all[i]->parent() == mMenu)
            all[i]->deleteLater();
    }
    // A 300 by 26 point strip with the field 8 points in from the sides and 4 from the top,
    // growing with the menu's width.
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("MenuSearchFieldContainer"));
    container->setMinimumSize(300, 26);
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(8, 4, 8, 0);
    mSearchField = new MacroSelectionSearchField(container);
    mSearchField->setMinimumSize(284, 22);
    mSearchField->setAccessibleName(QStringLiteral("Search"));
    layout->addWidget(mSearchField);
    setDefaultWidget(container);
    connect(mSearchField, &QLineEdit::textChanged, this, &MenuSearchFieldController::doMenuSearch);
    mSearchField->setArrowHandler([this](bool up) { return MoveIntoMenu(up); });
    mMenu->addAction(this);
    // A search over thousands of items shows its matches in a menu of the screen's height.
    mMenu->setScrollable(true);
}

qsizetype MenuSearchFieldController::FieldIndex() const
{
    return mMenu ? mMenu->actions().indexOf(const_cast<MenuSearchFieldController*>(this)) : -1;
}

void MenuSearchFieldController::readMenu()
{
    ReleaseKeptItems();
    mItems.clear();
    mItemClass = nullptr;
    const qsizetype field = FieldIndex();
    if (field < 0)
        return;
    const QList<QAction*> all = mMenu->actions();
    QObject* target = nullptr;
    std::vector<QVMenuItem*> read;
    read.reserve(size_t(all.size()));
    mItems.reserve(size_t(all.size()));
    for (qsizetype i = field + 1; i < all.size(); ++i)
    {
        auto* item = qobject_cast<QVMenuItem*>(all[i]);
        if (!item)
            continue;
        mItems.push_back({item->title(), item->action(), item->representedObject(), item->isAlternate(),
                          item->keyEquivalentModifierMask(), nullptr,
                          QVMenuItem::TitleWithoutMnemonics(item->title())});
        read.push_back(item);
        target = item->target();
        mItemClass = item->metaObject();
    }
    mTarget = target;
    mKept.reserve(qsizetype(read.size()));
    for (size_t i = 0; i < read.size(); ++i)
        if (IsAsRebuilt(read[i], mItemClass, target))
        {
            mItems[i].item = read[i];
            mKept.insert(read[i]);
        }
}

void MenuSearchFieldController::ReleaseKeptItems()
{
    for (MenuItemInfo& info : mItems)
    {
        QVMenuItem* item = info.item;
        info.item = nullptr;
        if (!item || (mMenu && item->associatedObjects().contains(mMenu.data())))
            continue;
        if (item->parent() == mMenu || (mMadeItems && item->parent() == mMadeItems))
            item->deleteLater();
    }
    mKept.clear();
}

void MenuSearchFieldController::clearMenu()
{
    const qsizetype field = FieldIndex();
    if (field < 0)
        return;
    const QList<QAction*> all = mMenu->actions();
    for (qsizetype i = all.size() - 1; i > field; --i)
        TakeOut(all[i]);
}

void MenuSearchFieldController::TakeOut(QAction* item)
{
    mMenu->removeAction(item);
    // Kept items wait out of the menu for the searches that bring them back.
    if (item->parent() == mMenu && !mKept.contains(item))
        item->deleteLater();
}

void MenuSearchFieldController::resetMenu()
{
    clearMenu();
    ReleaseKeptItems();
    mItems.clear();
    mNeedsRead = true;
}

void MenuSearchFieldController::doMenuSearch()
{
    if (!mMenu || !mSearchField)
        return;
    const QString search = mSearchField->text();
    if (mNeedsRead)
    {
        readMenu();
        mNeedsRead = false;
    }
    QVMenu::ItemBatch batch(mMenu);
    QVLocalizedContainment contains(search);
    // What the menu holds after the field: the item of every record that has had one, in the
    // records' order, the matches shown and the rest left out.
    QList<QAction*> held;
    held.reserve(qsizetype(mItems.size()));
    std::vector<bool> matches;
    matches.reserve(mItems.size());
    bool addedLast = false;
    for (MenuItemInfo& info : mItems)
    {
        bool match = addedLast;
        if (!info.alternate)
        {
            match = search.isEmpty() ||
                    (mMatchWith ? mMatchWith(search, info.shownTitle, info.representedObject)
                                : contains.In(info.shownTitle));
            addedLast = match;
        }
        QVMenuItem* item = info.item;
        if (!match)
        {
            if (item)
            {
                held << item;
                matches.push_back(false);
            }
            continue;
        }
        if (!item)
        {
            if (!mMadeItems)
                mMadeItems = new QObject(this);
            item = new QVMenuItem(info.title, info.action, QString(), mMadeItems);
            item->setTarget(mTarget);
            item->setRepresentedObject(info.representedObject);
            if (info.alternate)
            {
                item->setKeyEquivalentModifierMask(info.modifierMask);
                item->setAlternate(true);
            }
            info.item = item;
            mKept.insert(item);
        }
        else
        {
            // Back as a rebuilt item starts: with its title, enabled, and shown unless the menu
            // swaps it for an alternate.
            if (item->text() != info.title)
                item->setText(info.title);
            item->setEnabled(true);
            if (!info.alternate)
                item->setVisible(true);
        }
        held << item;
        matches.push_back(true);
    }
    // Once every record's item is in the menu in order (from the first search on, unless items
    // were made or read items stood for no record), a search only shows and leaves out; else the
    // menu is cleared and filled again.
    const qsizetype field = FieldIndex();
    const QList<QAction*> all = mMenu->actions();
    const bool inPlace = field >= 0 && all.size() - field - 1 == held.size() &&
                         std::equal(held.cbegin(), held.cend(), all.cbegin() + field + 1);
    if (!inPlace)
        clearMenu();
    for (qsizetype i = 0; i < held.size(); ++i)
        mMenu->SetLeftOut(held[i], !matches[size_t(i)]);
    if (inPlace)
        mMenu->UpdateAlternates();
    else
        mMenu->AppendActions(held);
}

bool MenuSearchFieldController::MoveIntoMenu(bool up)
{
    if (!mSearchField)
    {
        QVAssertFailed("i_searchField");
        return false;
    }
    const qsizetype field = FieldIndex();
    if (field < 0)
        return false;
    const QList<QAction*> all = mMenu->actions();
    QAction* target = nullptr;
    for (qsizetype i = field + 1; i < all.size(); ++i)
        if (all[i]->isVisible() && !all[i]->isSeparator())
        {
            target = all[i];
            if (!up)
                break;
        }
    if (!target)
        return false;
    mSearchField->giveUpFirstResponder();
    mMenu->setActiveAction(target);
    return true;
}

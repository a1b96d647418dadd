// The search field of a long menu and the filtering behind it. Attached to a menu, it keeps the
// menu's first items fixed, sits below them, and on every keystroke rebuilds the items after it
// from the ones it read at the first search: a primary item when its title contains the text (or
// a match rule says so), an alternate only after its primary was kept. Up and Down move from the
// field into the items. The controller is the field's menu action, so it lives as long as the
// menu; attaching again replaces it. Main thread only.
//
// Each record keeps the one item that shows it from search to search: an item read that is
// already what a rebuild would make (the common target and class, no key equivalent, submenu,
// image, tag or indentation) stands for its record itself, and the rest are made at their first
// match and kept. The items stay in the menu from search to search, those that do not match left
// out (hidden, and not handed to a screen reader): a keystroke over thousands of items then only
// shows and hides them, with nothing made, freed or moved on the way; the menu is filled again
// only when a search makes new items.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidgetAction>

class MacroSelectionSearchField;
class QVMenu;
class QVMenuItem;

class MenuSearchFieldController : public QWidgetAction
{
    Q_OBJECT
public:
    // The search text, an item's title and its represented object: whether the item stays.
    using MatchRule = std::function<bool(const QString& search, const QString& title, const QVariant& represented)>;

    static MenuSearchFieldController* attachToMenu(QVMenu* menu);
    static MenuSearchFieldController* attachToMenu(QVMenu* menu, int32_t saveCount);
    static MenuSearchFieldController* attachToMenu(QVMenu* menu, int32_t saveCount, MatchRule matchWith);
    // The controller attached to `menu`, if any.
    static MenuSearchFieldController* ForMenu(const QVMenu* menu);

    MacroSelectionSearchField* searchField() const { return mSearchField; }
    int32_t saveCount() const { return mSaveCount; }

    // The field's action: filters the menu by the field's text.
    void doMenuSearch();
    void readMenu();
    // Removes every item after the field's, from the last upwards.
    void clearMenu();
    void resetMenu();

    // Up (the last filterable item) or Down (the first): the field gives up the focus and the
    // menu's active item becomes that one. False when there is no field or no such item.
    bool MoveIntoMenu(bool up);

private:
    explicit MenuSearchFieldController(QVMenu* menu);
    // Removes an item after the field's from the menu, and frees it when the menu owned it and
    // it is not kept.
    void TakeOut(QAction* item);
    // Frees the kept items that are out of the menu, and forgets them all.
    void ReleaseKeptItems();
    void Attach(int32_t saveCount, MatchRule matchWith);
    qsizetype FieldIndex() const;

    struct MenuItemInfo
    {
        QString title;
        QByteArray action;
        QVariant representedObject;
        bool alternate = false;
        uint64_t modifierMask = 0;
        // The item that shows the record (none before its first match).
        QPointer<QVMenuItem> item;
        // The title as the user reads it, which a search matches.
        QString shownTitle;
    };

    MacroSelectionSearchField* mSearchField = nullptr;
    QPointer<QVMenu> mMenu;
    MatchRule mMatchWith;
    bool mNeedsRead = true;
    int32_t mSaveCount = 0;
    std::vector<MenuItemInfo> mItems;
    QPointer<QObject> mTarget;
    const QMetaObject* mItemClass = nullptr;
    // The kept items, and the owner of those the controller made (freed with it in one go, not
    // one by one among the menu's children).
    QSet<const QAction*> mKept;
    QPointer<QObject> mMadeItems;
};

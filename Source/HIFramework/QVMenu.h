// A menu: a QMenu of QVMenuItems that brings itself up to date each time it opens, from
// aboutToShow: its delegate's menuNeedsUpdate first (with the modifiers held as it opened), then,
// when it enables items itself, each item's enabling through validation. Menus are shown with
// popup(), never run in a nested loop. Main thread only.
#pragma once

#include <cstdint>

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSet>

class QKeyEvent;
class QActionEvent;

class QVMenu;
class QVMenuItem;

class QVMenuDelegate
{
public:
    virtual ~QVMenuDelegate() = default;
    // The menu is about to open: a chance to fill or change it.
    virtual void menuNeedsUpdate(QVMenu* menu) = 0;
    // The menu closed (from aboutToHide): a chosen item's action runs after this.
    virtual void menuDidClose(QVMenu*) {}
};

class QVMenu : public QMenu
{
    Q_OBJECT
public:
    explicit QVMenu(const QString& title = QString(), QWidget* parent = nullptr);

    // Many items added or removed while the menu shows: Qt lays a shown menu out again after each
    // item, which made one keystroke in a search over thousands of items take minutes. For the
    // batch's lifetime the menu counts as not shown; it is laid out once as the batch ends.
    class ItemBatch
    {
    public:
        explicit ItemBatch(QVMenu* menu);
        ~ItemBatch();
        ItemBatch(const ItemBatch&) = delete;
        ItemBatch& operator=(const ItemBatch&) = delete;

    private:
        QPointer<QVMenu> mMenu;
        bool mShown = false;
    };

    QVMenuDelegate* delegate() const { return mDelegate; }
    void setDelegate(QVMenuDelegate* delegate) { mDelegate = delegate; }

    // On (the default): items are enabled by validation each time the menu opens.
    bool autoenablesItems() const { return mAutoenables; }
    void setAutoenablesItems(bool autoenables) { mAutoenables = autoenables; }

    // Adds `actions` (each once) at the menu's end in their order, as addActions does, and shows each alternate
    // group as the modifiers held now say. Qt looks up every added action in the whole menu;
    // putting each in before the one that follows it keeps the other look-up short, which counts
    // when thousands go in at once.
    void AppendActions(const QList<QAction*>& actions);

    // Items a search leaves out stay in the menu, hidden: Qt takes an item out of a menu by
    // searching its whole list, and a keystroke over thousands of items took most of them out.
    // A left-out item is not shown, measured or reached from the keys, its alternates stay
    // hidden, and a screen reader is not handed it; bringing it back (false) leaves showing it to
    // the caller. Taken out of the menu, an item is no longer left out.
    void SetLeftOut(QAction* action, bool leftOut);
    bool IsLeftOut(const QAction* action) const { return mLeftOut.contains(action); }
    // The menu's items less those left out: what a screen reader is handed.
    const QList<QAction*>& AccessibleActions() const;

    QList<QVMenuItem*> items() const;
    QVMenuItem* addItem(QVMenuItem* item);
    QVMenuItem* addItemWithTitle(const QString& title, const QByteArray& action, const QString& keyEquivalent = QString());
    void removeItem(QVMenuItem* item);
    QVMenuItem* itemWithTag(int64_t tag) const;
    QVMenuItem* itemWithTitle(const QString& title) const;

    // The modifier flags held when the menu last began to open (Cocoa layout).
    uint64_t modifierFlagsAtOpening() const { return mModifiersAtOpening; }

    // Enables each item as the responders say: an item with a submenu is enabled; one without
    // an action is disabled; otherwise the receiver (its target, or the first responder on the
    // chain implementing the action) must exist and, when it implements validateMenuItem:,
    // agree. What autoenablesItems does on opening.
    void update();

    // Shows each alternate item in place of its primary while exactly its modifiers are among
    // `modifierFlags` (Cocoa flags), the primary otherwise. The open menu calls it on every
    // modifier press and release it receives; a widget inside the menu that takes the keys
    // passes them on with ModifiersChanged.
    void UpdateAlternates(uint64_t modifierFlags);
    void UpdateAlternates() { UpdateAlternates(mModifiersNow); }
    // True when the event was a modifier key's alone.
    bool ModifiersChanged(const QKeyEvent& event);
    uint64_t modifierFlagsNow() const { return mModifiersNow; }

    // A menu that may hold more items than the screen shows scrolls them inside a menu no taller
    // than the screen, rather than spreading them over columns as wide as they need.
    bool isScrollable() const { return mScrollable; }
    void setScrollable(bool scrollable);

    // An item of the menu stands in now: the menu lays out and draws indented items from here on.
    void NoteIndentation(QVMenuItem* item);
    // Points an item stands in per indentation step.
    static constexpr int kIndentationStep = 14;

    // Whether `item` would be enabled now.
    static bool ValidateItem(QVMenuItem* item);

signals:
    // The shown items changed with the modifiers held (after each UpdateAlternates).
    void alternatesUpdated(uint64_t modifierFlags);
    // A chosen item of this menu is about to send its action: a pop-up button selects it first,
    // so the action sees (and may change) the selection as the user left it.
    void itemWillSendAction(QVMenuItem* item);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    void AboutToShow();

    QVMenuDelegate* mDelegate = nullptr;
    bool mAutoenables = true;
    uint64_t mModifiersAtOpening = 0;
    uint64_t mModifiersNow = 0;
    bool mUpdatingAlternates = false;
    void UseOwnStyle();

    bool mIndents = false;
    bool mScrollable = false;

    // A batch is fitting the menu to the size it measured.
    bool mBatchResizing = false;
    QSet<const QAction*> mLeftOut;
    mutable QList<QAction*> mAccessibleActions;
    mutable bool mAccessibleActionsDirty = true;
};

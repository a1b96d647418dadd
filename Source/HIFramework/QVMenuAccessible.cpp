#include "HIFramework/QVMenuAccessible.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWindow>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"

namespace
{
// Alt and the mnemonic a title marks, or nothing.
QString MnemonicKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&')
        {
            if (text[i + 1] != u'&')
                return QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + text[i + 1].toUpper();
            ++i;
        }
    return QString();
}

class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemInterface(QWidget* owner, QAction* action) : mOwner(owner), mAction(action) {}

    bool isValid() const override { return mAction && mOwner; }
    QObject* object() const override { return mAction; }
    QWindow* window() const override
    {
        return mOwner && mOwner->window() ? mOwner->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(mOwner.data()); }
    // An item with a submenu has the submenu as its one child.
    int childCount() const override { return mAction && mAction->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && mAction && mAction->menu() ? QAccessible::queryAccessibleInterface(mAction->menu())
                                                         : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && mAction && child->role() == QAccessible::PopupMenu && child->object() == mAction->menu() ? 0
                                                                                                                 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!mAction)
            return QString();
        if (kind == QAccessible::Name)
            return QVMenuItem::TitleWithoutMnemonics(mAction->text());
        if (kind == QAccessible::Accelerator)
            return mAction->shortcut().isEmpty() ? MnemonicKey(mAction->text()) : mAction->shortcut().toString();
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override
    {
        return mAction && mAction->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!mAction || !mOwner)
            return state;
        if (!mOwner->testAttribute(Qt::WA_WState_Visible) || !mAction->isVisible())
            state.invisible = true;
        if (const auto* menu = qobject_cast<const QMenu*>(mOwner.data()))
            state.focused = menu->activeAction() == mAction;
        else if (const auto* bar = qobject_cast<const QMenuBar*>(mOwner.data()))
            state.focused = bar->activeAction() == mAction;
        if (mOwner->style()->styleHint(QStyle::SH_Menu_MouseTracking))
            state.hotTracked = true;
        if (mAction->isSeparator() || !mAction->isEnabled())
            state.disabled = true;
        state.checked = mAction->isChecked();
        state.checkable = mAction->isCheckable();
        return state;
    }

    QRect rect() const override
    {
        if (const auto* menu = qobject_cast<const QMenu*>(mOwner.data()))
            return menu->actionGeometry(mAction).translated(menu->mapToGlobal(QPoint(0, 0)));
        if (const auto* bar = qobject_cast<const QMenuBar*>(mOwner.data()))
            return bar->actionGeometry(mAction).translated(bar->mapToGlobal(QPoint(0, 0)));
        return QRect();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A plain item is pressed; one with a submenu shows it.
    QStringList actionNames() const override
    {
        if (!mAction || mAction->isSeparator())
            return {};
        return {mAction->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!mAction || !mAction->isEnabled())
            return;
        if (name == pressAction())
        {
            mAction->trigger();
            return;
        }
        if (name != showMenuAction())
            return;
        if (mAction->menu() && mAction->menu()->isVisible())
            mAction->menu()->hide();
        else if (auto* bar = qobject_cast<QMenuBar*>(mOwner.data()))
            bar->setActiveAction(mAction);
        else if (auto* menu = qobject_cast<QMenu*>(mOwner.data()))
            menu->setActiveAction(mAction);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> mOwner;
    QPointer<QAction> mAction;
};

class MenuInterface : public QAccessibleWidget
{
public:
    explicit MenuInterface(QVMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QVMenu* menu() const { return static_cast<QVMenu*>(widget()); }

    int childCount() const override { return int(menu()->AccessibleActions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*>& actions = menu()->AccessibleActions();
        return index >= 0 && index < actions.size() ? QVMenuAccessibility::ItemInterface(menu(), actions[index])
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || (child->role() != QAccessible::MenuItem && child->role() != QAccessible::Separator))
            return -1;
        return int(menu()->AccessibleActions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        if (!action || action->isSeparator() || menu()->IsLeftOut(action))
            return nullptr;
        return QVMenuAccessibility::ItemInterface(menu(), action);
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        return text.isEmpty() && kind == QAccessible::Name ? menu()->windowTitle() : text;
    }

    // The item that opens the menu, in the shown menu or menu bar holding it.
    QAccessibleInterface* parent() const override
    {
        if (QAction* opener = menu()->menuAction())
            for (QObject* object : opener->associatedObjects())
                if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object))
                    if (auto* holder = static_cast<QWidget*>(object); holder->isVisible())
                        return QVMenuAccessibility::ItemInterface(holder, opener);
        return QAccessibleWidget::parent();
    }
};

// Qt tells of a menu's items (the focus moving onto one, one chosen) by their place among all the
// menu's items; a screen reader looks them up among the children it is handed, which leave out
// what a search left out. The place is told again among those before the event goes on.
QAccessible::UpdateHandler gNextUpdateHandler = nullptr;
void TellUpdate(QAccessibleEvent* event);

void PassOn(QAccessibleEvent* event)
{
    if (gNextUpdateHandler)
    {
        gNextUpdateHandler(event);
        return;
    }
    // Qt's own way on to the platform is taken while this handler stands aside.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&TellUpdate);
}

void TellUpdate(QAccessibleEvent* event)
{
    if (const auto* menu = qobject_cast<const QVMenu*>(event->object()); menu && event->child() >= 0)
    {
        const QList<QAction*> all = menu->actions();
        if (event->child() < all.size())
            event->setChild(int(menu->AccessibleActions().indexOf(all[event->child()])));
    }
    PassOn(event);
}

QAccessibleInterface* MenuFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("QVMenu"))
        if (auto* menu = qobject_cast<QVMenu*>(object))
            return new MenuInterface(menu);
    return nullptr;
}
} // namespace

void QVMenuAccessibility::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&MenuFactory);
        gNextUpdateHandler = QAccessible::installUpdateHandler(&TellUpdate);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* QVMenuAccessibility::ItemInterface(QWidget* owner, QAction* action)
{
    if (!action)
        return nullptr;
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(action))
        return known;
    QAccessibleInterface* made = new MenuItemInterface(owner, action);
    QAccessible::registerAccessibleInterface(made);
    return made;
}

#include "HIFramework/QVMenu.h"

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuAccessible.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSelector.h"
#include "Utility/Keyboard/Modifiers.h"

#include <algorithm>

#include <QActionEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>

namespace
{
constexpr uint64_t kAlternateModifiers = kCocoaShift | kCocoaControl | kCocoaOption | kCocoaCommand;
const QByteArray kValidateMenuItem = QByteArrayLiteral("validateMenuItem:");

// The receiver's answer to validateMenuItem:, or none when it does not implement it.
std::optional<bool> AskValidation(QObject* receiver, QVMenuItem* item)
{
    const QMetaMethod method = QVSelector::Find(receiver, kValidateMenuItem);
    if (!method.isValid() || method.returnMetaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    const QMetaType parameter = method.parameterMetaType(0);
    if (!(parameter.flags() & QMetaType::PointerToQObject) ||
        (parameter.metaObject() && !item->metaObject()->inherits(parameter.metaObject())))
        return std::nullopt;
    // QObject is the first base of QVMenuItem, so the pointer is the same for either type.
    QObject* argument = item;
    bool valid = false;
    const QByteArray typeName = method.parameterTypeName(0);
    if (!method.invoke(receiver, Qt::DirectConnection, Q_RETURN_ARG(bool, valid),
                       QGenericArgument(typeName.constData(), &argument)))
        return std::nullopt;
    return valid;
}
// What Qt's menus lack: indented items and, in styles without it, scrolling. A menu that needs
// either draws through this style. It widens the indented items by their indentation and draws
// them shifted right by it (the menu hands the item to the style in the option's style object,
// which menu items otherwise leave unused), and lets a menu marked scrollable scroll.
class OwnMenuStyle : public QProxyStyle
{
public:
    static OwnMenuStyle* Shared()
    {
        static OwnMenuStyle* style = new OwnMenuStyle;
        return style;
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_Menu_Scrollable)
            if (const auto* menu = qobject_cast<const QVMenu*>(widget); menu && menu->isScrollable())
                return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type != CT_MenuItem)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const int indent = Indent(option);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item || indent == 0)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionMenuItem copy(*item);
        copy.styleObject = const_cast<QWidget*>(widget);
        QSize result = QProxyStyle::sizeFromContents(type, &copy, size, widget);
        result.rwidth() += indent;
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const int indent = Indent(option);
        if (element != CE_MenuItem || !item || indent == 0)
        {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The highlight spans the whole row, as for the other items: first the bare row, then the
        // item's content moved in, clipped left of the bare row's outline.
        QStyleOptionMenuItem row(*item);
        row.styleObject = const_cast<QWidget*>(widget);
        row.text.clear();
        row.icon = QIcon();
        row.checkType = QStyleOptionMenuItem::NotCheckable;
        row.menuItemType = QStyleOptionMenuItem::Normal;
        QProxyStyle::drawControl(element, &row, painter, widget);
        QStyleOptionMenuItem content(*item);
        content.styleObject = row.styleObject;
        content.rect.adjust(indent, 0, 0, 0);
        painter->save();
        painter->setClipRect(item->rect.adjusted(indent + 1, 0, 0, 0), Qt::IntersectClip);
        QProxyStyle::drawControl(element, &content, painter, widget);
        painter->restore();
    }

private:
    static int Indent(const QStyleOption* option)
    {
        const auto* item = qobject_cast<const QVMenuItem*>(option->styleObject);
        return item ? item->indentationLevel() * QVMenu::kIndentationStep : 0;
    }
};
} // namespace

QVMenu::QVMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    QVMenuAccessibility::Install();
    connect(this, &QMenu::aboutToShow, this, &QVMenu::AboutToShow);
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (mDelegate)
            mDelegate->menuDidClose(this);
    });
}

void QVMenu::SetLeftOut(QAction* action, bool leftOut)
{
    if (!action || leftOut == mLeftOut.contains(action))
        return;
    mAccessibleActionsDirty = true;
    if (!leftOut)
    {
        mLeftOut.remove(action);
        return;
    }
    mLeftOut.insert(action);
    action->setVisible(false);
}

const QList<QAction*>& QVMenu::AccessibleActions() const
{
    if (!mAccessibleActionsDirty)
        return mAccessibleActions;
    mAccessibleActions = actions();
    if (!mLeftOut.isEmpty())
        mAccessibleActions.removeIf([this](const QAction* action) { return mLeftOut.contains(action); });
    mAccessibleActionsDirty = false;
    return mAccessibleActions;
}

QList<QVMenuItem*> QVMenu::items() const
{
    QList<QVMenuItem*> result;
    for (QAction* action : actions())
        if (auto* item = qobject_cast<QVMenuItem*>(action))
            result << item;
    return result;
}

void QVMenu::AppendActions(const QList<QAction*>& actions)
{
    // Going in last first, an alternate would meet the item before the batch instead of its
    // primary: the groups are sorted out once all are in.
    const bool updating = mUpdatingAlternates;
    mUpdatingAlternates = true;
    QAction* following = nullptr;
    for (qsizetype i = actions.size() - 1; i >= 0; --i)
    {
        insertAction(following, actions[i]);
        following = actions[i];
    }
    mUpdatingAlternates = updating;
    UpdateAlternates();
}

QVMenuItem* QVMenu::addItem(QVMenuItem* item)
{
    if (!item->parent())
        item->setParent(this);
    addAction(item);
    return item;
}

QVMenuItem* QVMenu::addItemWithTitle(const QString& title, const QByteArray& action, const QString& keyEquivalent)
{
    return addItem(new QVMenuItem(title, action, keyEquivalent, this));
}

void QVMenu::removeItem(QVMenuItem* item)
{
    removeAction(item);
    if (item->parent() == this)
        item->deleteLater();
}

QVMenuItem* QVMenu::itemWithTag(int64_t tag) const
{
    for (QVMenuItem* item : items())
        if (item->tag() == tag)
            return item;
    return nullptr;
}

QVMenuItem* QVMenu::itemWithTitle(const QString& title) const
{
    for (QVMenuItem* item : items())
        if (item->title() == title)
            return item;
    return nullptr;
}

bool QVMenu::ValidateItem(QVMenuItem* item)
{
    if (item->hasSubmenu())
        return true;
    if (item->action().isEmpty())
        return false;
    QObject* receiver = QVApplication::shared()->targetForAction(item->action(), item->target(), item);
    if (!receiver)
        return false;
    return AskValidation(receiver, item).value_or(true);
}

void QVMenu::update()
{
    for (QVMenuItem* item : items())
        if (!item->isSeparator())
            item->setEnabled(ValidateItem(item));
}

void QVMenu::AboutToShow()
{
    mModifiersAtOpening = QVEvent::CurrentModifierFlags();
    mModifiersNow = mModifiersAtOpening;
    if (mDelegate)
        mDelegate->menuNeedsUpdate(this);
    if (mAutoenables)
        update();
    UpdateAlternates(mModifiersNow);
}

void QVMenu::UpdateAlternates(uint64_t modifierFlags)
{
    if (mUpdatingAlternates)
        return;
    mUpdatingAlternates = true;
    mModifiersNow = modifierFlags;
    const uint64_t held = modifierFlags & kAlternateModifiers;
    // Each primary with the alternates that follow it: the first alternate whose mask is exactly
    // what is held shows, else the primary.
    const QList<QAction*> all = actions();
    for (qsizetype i = 0; i < all.size();)
    {
        auto* primary = qobject_cast<QVMenuItem*>(all[i]);
        qsizetype end = i + 1;
        while (end < all.size())
        {
            auto* next = qobject_cast<QVMenuItem*>(all[end]);
            if (!next || !next->isAlternate())
                break;
            ++end;
        }
        // A group a search left out stays hidden.
        if (mLeftOut.contains(all[i]))
        {
            i = end;
            continue;
        }
        QAction* shown = all[i];
        if (primary && !primary->isAlternate())
            for (qsizetype j = i + 1; j < end; ++j)
                if ((static_cast<QVMenuItem*>(all[j])->keyEquivalentModifierMask() & kAlternateModifiers) == held)
                {
                    shown = all[j];
                    break;
                }
        for (qsizetype j = i; j < end; ++j)
        {
            auto* item = qobject_cast<QVMenuItem*>(all[j]);
            // Items outside alternate groups keep the visibility their owners gave them.
            if (end == i + 1 && !(item && item->isAlternate()))
                break;
            all[j]->setVisible(all[j] == shown);
        }
        i = end;
    }
    mUpdatingAlternates = false;
    emit alternatesUpdated(modifierFlags);
}

bool QVMenu::ModifiersChanged(const QKeyEvent& event)
{
    const std::optional<QVKeyEvent> key = QVKeyEvent::FromQt(event, nullptr);
    if (!key || key->type() != QVEventType::FlagsChanged)
        return false;
    if (key->modifierFlags() != mModifiersNow)
        UpdateAlternates(key->modifierFlags());
    return true;
}

bool QVMenu::event(QEvent* event)
{
    // A batch's resize: the shown items were laid out as the batch measured the menu, and a
    // menu's rows hang on its screen, not on its size, so Qt's second layout on the resize would
    // only measure every shown item again. The rest of what a resize does is done.
    if (event->type() == QEvent::Resize && mBatchResizing)
    {
        QStyleHintReturnMask mask;
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_Menu_Mask, &option, this, &mask))
            setMask(mask.region);
        return QWidget::event(event);
    }
    return QMenu::event(event);
}

void QVMenu::keyPressEvent(QKeyEvent* event)
{
    // A modifier alone only swaps alternates: some styles close a menu on a lone Alt, which
    // would take the Option items away as they appear.
    if (ModifiersChanged(*event))
    {
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

void QVMenu::keyReleaseEvent(QKeyEvent* event)
{
    if (ModifiersChanged(*event))
    {
        event->accept();
        return;
    }
    QMenu::keyReleaseEvent(event);
}

QVMenu::ItemBatch::ItemBatch(QVMenu* menu) : mMenu(menu), mShown(menu && menu->isVisible())
{
    if (mShown)
        menu->setAttribute(Qt::WA_WState_Visible, false);
}

QVMenu::ItemBatch::~ItemBatch()
{
    if (!mMenu || !mShown)
        return;
    mMenu->setAttribute(Qt::WA_WState_Visible, true);
    QSize size = mMenu->sizeHint();
    // A scrolling menu keeps within the screen, from where it stands down to the screen's foot,
    // measured as Qt measures a scrolling menu it opens: one that still overflows keeps the
    // height it opened with, and is not laid out a second time by the resize.
    if (mMenu->isScrollable())
        if (const QScreen* screen = mMenu->screen())
        {
            const int frame = mMenu->style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, mMenu);
            const QRect available = screen->availableGeometry();
            const int below = available.bottom() - 2 * frame - std::max(available.y(), mMenu->y());
            size.setHeight(std::min(size.height(), std::max(below, mMenu->minimumSizeHint().height())));
        }
    mMenu->mBatchResizing = true;
    mMenu->resize(size);
    mMenu->mBatchResizing = false;
    // A repaint: the items keep the enabling they have (validation is for the menu's opening).
    mMenu->QWidget::update();
}

void QVMenu::UseOwnStyle()
{
    if (style() != OwnMenuStyle::Shared())
        setStyle(OwnMenuStyle::Shared());
}

void QVMenu::NoteIndentation(QVMenuItem* item)
{
    if (mIndents || !item || item->indentationLevel() == 0)
        return;
    mIndents = true;
    UseOwnStyle();
}

void QVMenu::setScrollable(bool scrollable)
{
    if (scrollable == mScrollable)
        return;
    mScrollable = scrollable;
    UseOwnStyle();
    // The style is asked again whether the menu scrolls.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &changed);
}

void QVMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (const auto* item = qobject_cast<const QVMenuItem*>(action); mIndents && item && item->indentationLevel() > 0)
        option->styleObject = const_cast<QVMenuItem*>(item);
}

void QVMenu::actionEvent(QActionEvent* event)
{
    QMenu::actionEvent(event);
    if (event->type() != QEvent::ActionChanged)
        mAccessibleActionsDirty = true;
    if (event->type() == QEvent::ActionRemoved)
        mLeftOut.remove(event->action());
    if (event->type() == QEvent::ActionAdded)
        if (auto* added = qobject_cast<QVMenuItem*>(event->action()))
            NoteIndentation(added);
    // An alternate starts hidden, or shown in its primary's place when its modifiers are held
    // (items can be added to an open menu); the rest of the menu is left as it is.
    if (event->type() != QEvent::ActionAdded || mUpdatingAlternates)
        return;
    auto* item = qobject_cast<QVMenuItem*>(event->action());
    if (!item || !item->isAlternate() || mLeftOut.contains(item))
        return;
    const bool shown = (item->keyEquivalentModifierMask() & kAlternateModifiers) == (mModifiersNow & kAlternateModifiers);
    item->setVisible(shown);
    if (!shown)
        return;
    const QList<QAction*> all = actions();
    for (qsizetype i = all.indexOf(item) - 1; i >= 0; --i)
    {
        all[i]->setVisible(false);
        if (auto* before = qobject_cast<QVMenuItem*>(all[i]); !before || !before->isAlternate())
            break;
    }
}
